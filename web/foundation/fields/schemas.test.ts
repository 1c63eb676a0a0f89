import { describe, expect, it } from 'vitest';
import { emailFieldSchema, personNameSchema, phoneOptionalSchema } from './schemas';

function firstMessage(result: { success: boolean; error?: { issues: { message: string }[] } }): string | undefined {
  return result.success ? undefined : result.error?.issues[0]?.message;
}

describe('field schemas', () => {
  it('trims, checks and lower-cases an e-mail', () => {
    expect(emailFieldSchema.parse('  Meera@Shop.IN ')).toBe('meera@shop.in');
    expect(firstMessage(emailFieldSchema.safeParse('meera@shop'))).toBe('Please enter a valid email address');
    expect(firstMessage(emailFieldSchema.safeParse(`${'a'.repeat(160)}@x.in`))).toBe('Email must be at most 160 characters');
  });

  it('yields the local mobile digits or null', () => {
    expect(phoneOptionalSchema.parse('+91 98765 43210')).toBe('9876543210');
    expect(phoneOptionalSchema.parse('  ')).toBeNull();
    expect(phoneOptionalSchema.parse(undefined)).toBeNull();
    expect(firstMessage(phoneOptionalSchema.safeParse('5876543210'))).toBe('Indian mobile numbers start with 6, 7, 8, or 9');
    expect(firstMessage(phoneOptionalSchema.safeParse('9'.repeat(21)))).toBe('Phone must be at most 20 characters');
  });

  it('formats a person name within its length limits', () => {
    expect(personNameSchema.parse('  meera   KAPOOR ')).toBe('Meera Kapoor');
    expect(firstMessage(personNameSchema.safeParse(' a '))).toBe('Name must be at least 2 characters');
    expect(firstMessage(personNameSchema.safeParse('x'.repeat(101)))).toBe('Name must be at most 100 characters');
  });
});
