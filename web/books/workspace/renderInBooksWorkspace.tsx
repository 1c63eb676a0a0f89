// For the books views' component tests: a view inside the frame the books page gives it — its
// own query client, the feedback strip, and the workspace's organisation, role, period and status.
import type { ReactNode } from 'react';
import { render } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import type { BooksStatus } from '../booksStatus';
import { BooksFeedback, BooksFeedbackProvider } from './BooksShared';
import { BooksWorkspaceContext, type BooksWorkspace } from './booksContext';

export function renderInBooksWorkspace(view: ReactNode, workspace: Partial<BooksWorkspace> = {}) {
  const value: BooksWorkspace = {
    orgId: 'org-1',
    role: 'OWNER',
    period: '042026',
    status: {} as BooksStatus,
    invoiceSettingsHref: '/shop/b/_/invoices/settings',
    customersHref: '/shop/b/_/customers',
    suppliersHref: '/shop/b/_/purchases/suppliers',
    ...workspace,
  };
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <BooksFeedbackProvider>
        <BooksWorkspaceContext.Provider value={value}>
          <BooksFeedback />
          {view}
        </BooksWorkspaceContext.Provider>
      </BooksFeedbackProvider>
    </QueryClientProvider>,
  );
}
