import { describe, expect, it } from 'vitest';
import { formatEmailInput, normalizeEmail, validateEmail, validateEmailOptional } from './email';

describe('e-mail rules', () => {
  it.each([
    ['', 'Please enter your email address'],
    ['   ', 'Please enter your email address'],
    [`${'a'.repeat(150)}@example.com`, 'Email must be at most 160 characters'],
    ['meera@shop', 'Please enter a valid email address'],
    ['meera@shop.c', 'Please enter a valid email address'],
    ['meera shop@x.in', 'Please enter a valid email address'],
    ['a@b@c.in', 'Please enter a valid email address'],
    ['@shop.in', 'Please enter a valid email address'],
    ['  meera@shop.in  ', null],
    ['m.k+bills@mail.shop.co.in', null],
  ])('%j → %j', (email, expected) => {
    expect(validateEmail(email)).toBe(expected);
  });

  it('lets the optional form stay empty but still checks what is typed', () => {
    expect(validateEmailOptional('  ')).toBeNull();
    expect(validateEmailOptional('meera@')).toBe('Please enter a valid email address');
  });

  it('normalises and formats', () => {
    expect(normalizeEmail('  Meera@Shop.IN ')).toBe('meera@shop.in');
    expect(formatEmailInput(' me era@shop.in ')).toBe('meera@shop.in');
    expect(formatEmailInput('x'.repeat(200))).toHaveLength(160);
  });
});
