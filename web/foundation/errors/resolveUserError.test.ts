import { describe, expect, it } from 'vitest';
import { resolveUserError, type UserErrorInput } from './resolveUserError';

const GENERIC = 'Something went wrong. Please try again.';

describe('resolveUserError', () => {
  it.each<[string, UserErrorInput, string]>([
    [
      'validation details before everything',
      { code: 'RATE_LIMITED', message: 'Vendor not found', details: [{ path: ['customerName'], code: 'invalid_type', received: 'undefined' }] },
      'Please fill in customer name',
    ],
    ['rate limit before known messages', { code: 'RATE_LIMITED', message: 'Request failed', details: { retryAfterSec: 61 } }, 'Too many attempts. Try again in 2 minutes.'],
    ['rate limit without a wait: its code text', { code: 'RATE_LIMITED', message: 'Slow down' }, 'Too many attempts. Please wait a minute and try again.'],
    ['rate limit without a message', { code: 'RATE_LIMITED' }, 'Too many attempts. Please wait a minute and try again.'],
    ['known message before the code text', { code: 'NOT_FOUND', message: 'Vendor not found' }, 'Vendor not found.'],
    ['pattern before the code text', { code: 'NOT_FOUND', message: 'Inventory item not found for "Ghee"' }, 'Product not found in inventory: Ghee.'],
    ['code text before the plain message', { code: 'FILE_TOO_LARGE', message: 'Payload too large' }, 'File is too large. Maximum size is 20 MB.'],
    ['code without a message', { code: 'UNAUTHORIZED' }, 'Please sign in to continue.'],
    ['code with a blank message', { code: 'FORBIDDEN', message: '  ' }, "You don't have permission to do this. Ask your owner or manager."],
    ['unknown code without a message', { code: 'UNKNOWN' }, GENERIC],
    ['code that defers, without a message', { code: 'STOCK_CONFLICT' }, GENERIC],
    ['code that defers to its message', { code: 'BUSINESS_RULE', message: 'Close the day before opening a new one' }, 'Close the day before opening a new one'],
    ['code outside the table', { code: 'SOMETHING_NEW', message: ' The shop is closed today ' }, 'The shop is closed today'],
    ['code outside the table, no message', { code: 'SOMETHING_NEW' }, GENERIC],
    ['nothing at all', {}, GENERIC],
    ['generic validation message', { message: 'Invalid input: expected number' }, 'Please check your input and try again.'],
    ['raw type failure', { message: 'Body had invalid_type at items' }, 'Please check your input and try again.'],
    ['database constraint', { message: 'UNIQUE constraint failed: customers.phone' }, GENERIC],
    ['ORM failure', { message: 'PrismaClientKnownRequestError' }, GENERIC],
    ['connection failure', { message: 'connect ECONNREFUSED 10.0.0.5:5432' }, GENERIC],
    ['199 characters shown', { message: 'x'.repeat(199) }, 'x'.repeat(199)],
    ['200 characters never shown', { message: 'x'.repeat(200) }, GENERIC],
    ['a message that is not text', { code: 'SOMETHING_NEW', message: 42 as unknown as string }, GENERIC],
  ])('%s', (_name, input, expected) => {
    expect(resolveUserError(input)).toBe(expected);
  });
});
