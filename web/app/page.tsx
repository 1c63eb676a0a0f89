export default function HomePage() {
  return <main>Kalvendrix</main>;
}
