import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function BooksPage() {
  return <RoutePlaceholder title="Books" />;
}
