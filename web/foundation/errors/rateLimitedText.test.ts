import { describe, expect, it } from 'vitest';
import { rateLimitedText } from './rateLimitedText';

describe('rateLimitedText', () => {
  it.each<[unknown, string]>([
    [1, 'Too many attempts. Try again in 1 second.'],
    [45, 'Too many attempts. Try again in 45 seconds.'],
    [59, 'Too many attempts. Try again in 59 seconds.'],
    [60, 'Too many attempts. Try again in 1 minute.'],
    [61, 'Too many attempts. Try again in 2 minutes.'],
    [900, 'Too many attempts. Try again in 15 minutes.'],
    ['30', 'Too many attempts. Try again in 30 seconds.'],
  ])('retryAfterSec %j', (retryAfterSec, expected) => {
    expect(rateLimitedText('Too many requests', { retryAfterSec })).toBe(expected);
  });

  it.each<[string, string, unknown, string | null]>([
    ['keeps a daily mail limit', 'Daily email limit reached for this account', { retryAfterSec: 30 }, 'Daily email limit reached for this account'],
    ['keeps a per-address mail limit', 'Too many emails sent to this address today', undefined, 'Too many emails sent to this address today'],
    ['prefers the given wait to the server text', 'Too many requests. Try again in 5 minutes.', { retryAfterSec: 30 }, 'Too many attempts. Try again in 30 seconds.'],
    ['rewords the server wait', 'TOO MANY REQUESTS — Try again in 5 minutes', undefined, 'Too many attempts — Try again in 5 minutes'],
    ['ignores a zero wait', 'Slow down', { retryAfterSec: 0 }, null],
    ['ignores a negative wait', 'Slow down', { retryAfterSec: -5 }, null],
    ['ignores a wait in a list', 'Slow down', [{ retryAfterSec: 5 }], null],
    ['knows nothing more', 'Slow down', undefined, null],
  ])('%s', (_name, message, details, expected) => {
    expect(rateLimitedText(message, details)).toBe(expected);
  });
});
