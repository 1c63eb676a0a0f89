import { describe, expect, it } from 'vitest';
import { SHOP_SECTOR_CONFIG, SHOP_SECTORS, getShopSectorConfig, isShopSector, sectorList } from './shopSectors';

describe('shop sectors', () => {
  it('keys every record by its own id and keeps capability words in lower case', () => {
    expect(SHOP_SECTORS).toHaveLength(15);
    for (const sector of SHOP_SECTORS) {
      expect(SHOP_SECTOR_CONFIG[sector].id).toBe(sector);
      for (const word of SHOP_SECTOR_CONFIG[sector].capabilities) expect(word).toMatch(/^[a-z_]+$/);
    }
    expect(SHOP_SECTORS.filter((s) => SHOP_SECTOR_CONFIG[s].variantsByDefault)).toEqual(['CLOTHING', 'FOOTWEAR']);
    expect(SHOP_SECTORS.filter((s) => !SHOP_SECTOR_CONFIG[s].inventoryFields)).toEqual(['GENERAL', 'OTHER']);
  });

  it.each(['', undefined, null, 'BAKERY', 'grocery', 'toString', 42])('%j reads as general retail', (value) => {
    expect(getShopSectorConfig(value).id).toBe('GENERAL');
    expect(isShopSector(value)).toBe(false);
  });

  it('reads a sector argument as one id or a list, general retail when nothing is usable', () => {
    expect(sectorList('PHARMACY')).toEqual(['PHARMACY']);
    expect(sectorList([' GROCERY ', '', 7, null, 'BAKERY'])).toEqual(['GROCERY', 'BAKERY']);
    expect(sectorList([])).toEqual(['GENERAL']);
    expect(sectorList(undefined)).toEqual(['GENERAL']);
  });
});
