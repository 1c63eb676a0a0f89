import { describe, expect, it } from 'vitest';
import { isSettingsLinkCurrent, settingsLinks } from './settingsLinks';

const labels = (input: Parameters<typeof settingsLinks>[0]) => settingsLinks(input).map((l) => l.label);

describe('settings links', () => {
  it.each<[string, Parameters<typeof settingsLinks>[0], string[]]>([
    ['a billing cashier of a selling shop', { role: 'CASHIER', businessType: 'SHOPKEEPER', enabledModules: { shop_sales: true }, canBill: true }, ['Profile', 'Shortcuts', 'Invoices & printing']],
    ['a cashier of a shop with sales off', { role: 'CASHIER', businessType: 'SHOPKEEPER', enabledModules: {}, canBill: true }, ['Profile', 'Shortcuts']],
    ['a contractor owner without staff', { role: 'OWNER', businessType: 'CONTRACTOR', enabledModules: { shop_sales: true } },
      ['Profile', 'Shortcuts', 'Business profile', 'Team members', 'Storage & sync']],
    ['a shop owner with staff', { role: 'OWNER', businessType: 'SHOPKEEPER', enabledModules: { shop_sales: true, staff: true } },
      ['Profile', 'Shortcuts', 'Invoices & printing', 'Business profile', 'Team members', 'Attendance rules', 'Branches & sharing', 'Storage & sync']],
  ])('%s', (_name, input, expected) => {
    expect(labels(input)).toEqual(expected);
  });

  it('marks a link current for its page and pages under it only', () => {
    expect(isSettingsLinkCurrent('/settings/profile/', '/settings/profile')).toBe(true);
    expect(isSettingsLinkCurrent('/settings/organization/index.html', '/settings/organization')).toBe(true);
    expect(isSettingsLinkCurrent('/settings/profiles', '/settings/profile')).toBe(false);
  });
});
