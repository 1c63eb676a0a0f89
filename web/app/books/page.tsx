import { Suspense } from 'react';
import { BooksPage } from '@/books';

export default function BooksRoute() {
  return (
    <Suspense>
      <BooksPage />
    </Suspense>
  );
}
