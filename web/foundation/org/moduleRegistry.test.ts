import { describe, expect, it } from 'vitest';
import { BUSINESS_TYPES } from './businessTypes';
import {
  getModuleDefinition,
  isEngagementModuleKey,
  isWholesaleModuleKey,
  isWholesaleWorkAreaPath,
  MODULE_REGISTRY,
  moduleSectorHint,
} from './moduleRegistry';
import { PERMISSIONS } from './permissions';

describe('MODULE_REGISTRY', () => {
  it('holds 32 modules with distinct keys, each with a known permission', () => {
    expect(MODULE_REGISTRY).toHaveLength(32);
    expect(new Set(MODULE_REGISTRY.map((definition) => definition.key)).size).toBe(32);
    for (const definition of MODULE_REGISTRY) {
      expect(PERMISSIONS).toContain(definition.requiredPermission);
    }
  });

  it('starts a module on only for types that can have it, and labels it for every type', () => {
    for (const definition of MODULE_REGISTRY) {
      for (const type of definition.defaultOnFor) expect(definition.availableFor).toContain(type);
      expect(definition.labels.SHOPKEEPER ?? definition.labels.WHOLESALE).toBeTruthy();
      for (const type of Object.keys(definition.routeByType)) expect(BUSINESS_TYPES).toContain(type);
    }
  });

  it('tags sector modules with their sectors', () => {
    expect(moduleSectorHint('grocery_batch_tracking')).toBe('GROCERY, PHARMACY');
    expect(moduleSectorHint('restaurant_tables')).toBe('RESTAURANT');
    expect(moduleSectorHint('accounts')).toBeNull();
    expect(moduleSectorHint('nope')).toBeNull();
  });

  it('groups the engagement and wholesale modules', () => {
    expect(MODULE_REGISTRY.filter((definition) => isEngagementModuleKey(definition.key))).toHaveLength(4);
    expect(MODULE_REGISTRY.filter((definition) => isWholesaleModuleKey(definition.key))).toHaveLength(5);
    expect(getModuleDefinition('')).toBeNull();
    expect(getModuleDefinition('toString')).toBeNull();
  });

  it('sends the wholesale work area outside the application', () => {
    for (const key of ['wholesale_orders', 'wholesale_packaging', 'wholesale_reports', 'warehouse_ops']) {
      expect(isWholesaleWorkAreaPath(getModuleDefinition(key)!.route)).toBe(true);
    }
    expect(isWholesaleWorkAreaPath('/wholesalers')).toBe(false);
  });
});
