import { NativeMarketingGate } from '@/organisation';

export default function HomePage() {
  return (
    <NativeMarketingGate>
      <main>Kalvendrix</main>
    </NativeMarketingGate>
  );
}
