import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function ContactPage() {
  return <RoutePlaceholder title="Contact" />;
}
