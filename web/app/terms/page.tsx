import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function TermsOfServicePage() {
  return <RoutePlaceholder title="Terms of Service" />;
}
