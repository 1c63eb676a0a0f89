import { Suspense } from 'react';
import { BooksRedirect } from '@/books';

export default function CaReportsRoute() {
  return (
    <Suspense>
      <BooksRedirect to="/books?area=gst&section=export" />
    </Suspense>
  );
}
