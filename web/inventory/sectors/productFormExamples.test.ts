import { describe, expect, it } from 'vitest';
import { SHOP_SECTORS } from './shopSectors';
import { productFormExamplesForSectors } from './productFormExamples';

describe('productFormExamplesForSectors', () => {
  it('takes the first recognised trade of the list', () => {
    expect(productFormExamplesForSectors(['BAKERY', 'PHARMACY', 'GROCERY']).unit).toBe('strip');
    expect(productFormExamplesForSectors('FOOTWEAR').unit).toBe('pair');
    expect(productFormExamplesForSectors([]).productName).toBe('Retail product');
  });

  it('gives every trade a full set of examples', () => {
    for (const sector of SHOP_SECTORS) {
      const examples = productFormExamplesForSectors([sector]);
      expect(examples.productName).not.toBe('');
      expect(examples.brand).not.toBe('');
      expect(examples.hsnSac).toMatch(/^\d{4,8}$/);
    }
    expect(productFormExamplesForSectors(['SERVICES']).supplier).toBe('');
  });
});
