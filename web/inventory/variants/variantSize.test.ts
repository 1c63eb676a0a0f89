import { describe, expect, it } from 'vitest';
import { attributeLabel } from './attributeLabel';
import { formatVariantSizeLine, isStandardSizeToken } from './variantSize';

describe('sizes', () => {
  it.each([
    ['xl', true],
    [' 3XL ', true],
    ['32', true],
    ['9.5', true],
    ['9.55', false],
    ['100', false],
    ['6XL', false],
    ['dixy', false],
  ])('%j is a standard size: %s', (text, standard) => {
    expect(isStandardSizeToken(text)).toBe(standard);
  });

  it.each([
    ['32', 'size', 'Size 32'],
    ['dixy', 'size', 'dixy'],
    ['1kg', 'pack', 'Pack 1kg'],
    ['500ml', 'size', 'Size 500ml'],
    ['@30', undefined, 'Size @30'],
    ['M', null, 'Size M'],
    ['Red', 'colour', 'Colour Red'],
    ['  ', 'size', null],
    [null, 'size', null],
  ])('formatVariantSizeLine(%j, %j) is %j', (size, axis, line) => {
    expect(formatVariantSizeLine(size, axis)).toBe(line);
  });

  it.each([
    ['warrantyMonths', 'Warranty'],
    ['dimensions', 'Size'],
    ['recipeYield', 'Recipe Yield'],
    ['packPcs', 'Pack Pcs'],
    ['size2Xl', 'Size2 Xl'],
  ])('attributeLabel(%s) is %s', (key, label) => {
    expect(attributeLabel(key)).toBe(label);
  });
});
