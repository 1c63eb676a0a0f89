import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function BooksReportsPage() {
  return <RoutePlaceholder title="Books reports" />;
}
