import { describe, expect, it } from 'vitest';
import { moduleLabel, moduleRoute } from './moduleLabels';
import { getModuleDefinition, type ModuleKey } from './moduleRegistry';

describe('moduleLabel', () => {
  it.each<[string, string | null, readonly string[] | undefined, string]>([
    ['staff', 'WHOLESALE', undefined, 'Staff'],
    ['shop_sales', 'CONTRACTOR', undefined, 'Counter Sales'],
    ['shop_sales', 'SHOPKEEPER', undefined, 'Invoices'],
    ['service_appointments', 'SERVICE', undefined, 'Bookings'],
    ['wholesale_orders', 'WHOLESALE', undefined, 'Party orders'],
    // A type without a label of its own borrows the wholesale one, then the shop one.
    ['wholesale_orders', 'CONTRACTOR', undefined, 'Party orders'],
    ['shop_inventory', 'WHOLESALE', undefined, 'Inventory'],
    ['shop_inventory', null, undefined, 'Inventory'],
    ['shop_inventory', 'SERVICE', undefined, 'Services'],
    ['shop_inventory', 'SHOPKEEPER', ['RESTAURANT'], 'Menu'],
    ['shop_inventory', 'SHOPKEEPER', ['SERVICES'], 'Services'],
    ['shop_inventory', 'SHOPKEEPER', ['RESTAURANT', 'SERVICES'], 'Catalog'],
    ['shop_inventory', 'SERVICE', ['GROCERY'], 'Inventory'],
    ['shop_inventory', 'SERVICE', [], 'Services'],
    ['not_a_module', 'SHOPKEEPER', undefined, 'not_a_module'],
  ])('%s for %s with sectors %j is %s', (key, type, sectors, label) => {
    expect(moduleLabel(key, type, sectors)).toBe(label);
  });
});

describe('moduleRoute', () => {
  const route = (key: ModuleKey, type: string) => moduleRoute(getModuleDefinition(key)!, type);

  it('keeps a service business on the shop inventory while the service pages are off', () => {
    expect(route('shop_inventory', 'SERVICE')).toBe('/shop/inventory');
    expect(route('shop_inventory', 'SHOPKEEPER')).toBe('/shop/inventory');
    expect(route('accounts', 'WHOLESALE')).toBe('/books');
  });
});
