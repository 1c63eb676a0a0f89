import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { deriveStoreCode, resolveOrgBillCashierCode, resolvePreviewStoreCode, resolveStoreCode } from './billCodes';
import { billPeriodKey, formatBillNumberForScheme } from './billSchemes';
import {
  billPeriodKeyForCustomFormat,
  customBillFormatUsesCashier,
  formatCustomBillNumber,
  parseBillNumberCustomFormat,
} from './customBillFormat';
import { fiscalYearLabel } from './fiscalYearLabel';
import { formatShopBillNumber } from './formatShopBillNumber';

// Dates are the device's local dates; the shops' devices run on Indian time.
const previousZone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Asia/Kolkata';
});
afterAll(() => {
  process.env.TZ = previousZone;
});

const ist = (text: string) => new Date(`${text}+05:30`);

describe('fiscalYearLabel', () => {
  it.each([
    ['2025-03-31T23:59:59', '24-25'],
    ['2025-04-01T00:00:00', '25-26'],
    ['2100-01-01T12:00:00', '99-00'],
    ['2099-12-31T12:00:00', '99-00'],
  ])('gives %s the label %s', (at, label) => {
    expect(fiscalYearLabel(ist(at))).toBe(label);
  });

  it('counts the local day, not the UTC one', () => {
    // 31 March 19:00 UTC is already 1 April in India.
    expect(fiscalYearLabel(new Date('2025-03-31T19:00:00Z'))).toBe('25-26');
  });
});

describe('formatShopBillNumber', () => {
  it.each([
    ['main store', '24-25', 7, 'MAIN/24-25/0007'],
    ['', '24-25', 7, 'Z/24-25/0007'],
    ['!!', '24-25', 7, 'Z/24-25/0007'],
    ['MAIN', '24-25', 0, 'MAIN/24-25/0001'],
    ['MAIN', '24-25', -3, 'MAIN/24-25/0001'],
    ['MAIN', '24-25', 12.9, 'MAIN/24-25/0012'],
    ['MAIN', '24-25', 123456, 'MAI/24-25/123456'],
    ['MAIN', '20250401', 7, 'MA/20250401/0007'],
    ['MAIN', '20250401', 1234567, 'M/20250401/1234567'],
  ])('numbers store %j, period %s, sequence %d as %s', (storeCode, fiscalYear, sequence, expected) => {
    expect(formatShopBillNumber({ storeCode, fiscalYear, sequence })).toBe(expected);
  });
});

describe('store and cashier codes', () => {
  it.each([
    ['', 'Z'],
    ['   ', 'Z'],
    ['a', 'AZ'],
    ['Kirana', 'KI'],
    ['Sharma General Store Pvt Ltd', 'SGSP'],
    ['  m/s.  Om  ', 'MO'],
  ])('derives the store code of %j as %s', (name, code) => {
    expect(deriveStoreCode(name)).toBe(code);
  });

  it.each([
    [{ storeCode: ' ma-in5 ' }, 'MAIN'],
    [{ storeCode: '--', billPrefix: 'inv' }, 'INV'],
    [{}, 'SG'],
    [null, 'SG'],
  ])('resolves the store code of settings %j', (settings, code) => {
    expect(resolveStoreCode(settings, 'Sunrise Grocers')).toBe(code);
  });

  it.each([
    [undefined, '01'],
    [{}, '01'],
    [{ billCashierCode: '   ' }, '01'],
    [{ billCashierCode: '#!' }, '00'],
    [{ billCashierCode: ' ab9 ' }, 'AB'],
  ])('resolves the cashier code of %j as %s', (settings, code) => {
    expect(resolveOrgBillCashierCode(settings)).toBe(code);
  });

  it.each([
    [{ kind: 'RETAIL', scope: 'global', branchCode: 'b1' }, 'RTL'],
    [{ kind: 'RETAIL', scope: 'per_branch', branchCode: 'b1' }, 'B1-R'],
    [{ kind: 'RETAIL', scope: 'per_branch' }, 'RTL-'],
    [{ kind: 'TAX', scope: 'global', branchCode: 'b1', storeCode: 'main' }, 'MAIN'],
    [{ kind: 'TAX', scope: 'per_branch', branchCode: 'b1', storeCode: 'main' }, 'B1'],
    [{ kind: 'TAX', scope: 'per_branch', orgName: 'Sunrise Grocers' }, 'SG'],
  ])('previews the store part of %j as %s', (input, code) => {
    expect(resolvePreviewStoreCode(input)).toBe(code);
  });
});

describe('custom templates', () => {
  const date = ist('2024-11-05T10:00:00');

  it.each([
    ['{STORE.2}-{FY}-{SEQ6}', 'MA-24-25-000042'],
    ['{store}-{seq}', 'MAIN-0042'],
    ['{STORE}/{DATE}/{SEQ}', 'MAIN/20241105/0042'],
    ['{YYMMDD}{CASHIER}{SEQ}', '241105C70042'],
    ['{STORE.0}-{SEQ}', '{STORE.0}-0042'],
    ['  INV.{SEQ}  ', 'INV.0042'],
    ['', 'MAIN-0042'],
  ])('fills %j as %s', (template, expected) => {
    expect(
      formatCustomBillNumber({ template, storeCode: 'main', cashierCode: 'c7', periodKey: '24-25', sequence: 42, date }),
    ).toBe(expected);
  });

  it('takes {FY} from a period key of the long form and cleans the codes', () => {
    expect(formatCustomBillNumber({ template: '{FY}/{CASHIER}/{STORE}/{SEQ}', periodKey: '2023-24', sequence: 0, date })).toBe(
      '2023-24/00/Z/0001',
    );
  });

  it.each([
    ['{STORE}-{SEQ}', '{STORE}-{SEQ}'],
    ['{store}-{seq6}', '{store}-{seq6}'],
    ['{STORE}-{FY}', undefined],
    ['{STORE}#{SEQ}', undefined],
    [`{SEQ}${'X'.repeat(60)}`, undefined],
  ])('accepts the template %j as %j', (value, expected) => {
    expect(parseBillNumberCustomFormat(value)).toBe(expected);
  });

  it.each([
    ['{STORE}-{FY}-{SEQ}', '24-25'],
    ['{STORE}-{yymmdd}-{SEQ}', '20241105'],
    ['{STORE}-{SEQ}', 'ALL'],
  ])('restarts the series of %s at %s', (template, key) => {
    expect(billPeriodKeyForCustomFormat(template, date)).toBe(key);
  });

  it('tells a template that names the cashier', () => {
    expect(customBillFormatUsesCashier('{cashier}-{SEQ}')).toBe(true);
    expect(customBillFormatUsesCashier('{STORE}-{SEQ}')).toBe(false);
  });
});

describe('numbering schemes', () => {
  const date = ist('2025-01-15T09:00:00');

  it.each([
    ['fy', undefined, 'never', '24-25', 'MAIN/24-25/0009'],
    ['daily', undefined, 'never', '20250115', 'MA/20250115/0009'],
    ['continuous', undefined, 'never', 'ALL', 'MAIN/24-25/0009'],
    ['continuous', undefined, 'fiscal_year', '24-25', 'MAIN/24-25/0009'],
    ['custom', '{STORE}-{DATE}-{SEQ}', 'never', '20250115', 'MAIN-20250115-0009'],
    ['custom', null, 'never', 'ALL', 'MAIN-0009'],
    ['something else', undefined, 'never', '24-25', 'MAIN/24-25/0009'],
  ])('%s (%s, reset %s) has the period key %s and numbers as %s', (scheme, customFormat, reset, key, number) => {
    expect(billPeriodKey(scheme, customFormat, date, reset)).toBe(key);
    expect(
      formatBillNumberForScheme({ scheme, customFormat, storeCode: 'MAIN', cashierCode: '01', periodKey: key, sequence: 9, date }),
    ).toBe(number);
  });
});
