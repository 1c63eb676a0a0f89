import { Suspense } from 'react';
import { BooksRedirect } from '@/books';

export default function FixRoute() {
  return (
    <Suspense>
      <BooksRedirect to="/books?area=fix" />
    </Suspense>
  );
}
