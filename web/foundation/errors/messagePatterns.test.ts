import { describe, expect, it } from 'vitest';
import { messagePatternText } from './messagePatterns';

describe('messagePatternText', () => {
  it.each<[string, string]>([
    ['Inventory item not found for "Basmati Rice 5kg"', 'Product not found in inventory: Basmati Rice 5kg.'],
    ['No product found for barcode 8901234567890', 'No product found for barcode 8901234567890.'],
    ['Insufficient stock for "Toor Dal"', 'Not enough stock for Toor Dal. Reduce quantity or restock.'],
    ['Insufficient stock for "Toor Dal" at source branch', 'Not enough stock for Toor Dal at the source branch.'],
    ['Not enough stock to reverse purchase for "Sugar"', 'Not enough stock to reverse purchase for Sugar.'],
    ['Category "Snacks" already exists', 'Category "Snacks" already exists.'],
    ['You can belong to at most 3 organizations', 'You can join up to 3 businesses. Leave one before joining another.'],
    ['Cashier code "C7" is already used by Ravi Kumar', 'Cashier code "C7" is already used by Ravi Kumar.'],
    ['Packer code "P2" is already used by Asha', 'Packer code "P2" is already used by Asha.'],
    [
      '  You must be within 150 m of the shop to check in (420 m away). ',
      'You must be within 150 m of the shop to check in (420 m away).',
    ],
  ])('%j', (message, expected) => {
    expect(messagePatternText(message)).toBe(expected);
  });

  it.each([
    'You can belong to at most three organizations',
    'Insufficient stock for Toor Dal',
    'Category "" already exists',
    'Note: Insufficient stock for "Toor Dal"',
    'You must be within 150 m of the shop to check in (far away).',
  ])('leaves %j to the other rules', (message) => {
    expect(messagePatternText(message)).toBeUndefined();
  });
});
