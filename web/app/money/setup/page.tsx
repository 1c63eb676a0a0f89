import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function BooksSetupPage() {
  return <RoutePlaceholder title="Books setup" />;
}
