import { Suspense } from 'react';
import { BooksRedirect } from '@/books';

export default function MoneySetupRoute() {
  return (
    <Suspense>
      <BooksRedirect to="/books?area=setup&section=gst-profile" />
    </Suspense>
  );
}
