/**
 * What a module is called and where it lives, for a given business type.
 */
import type { BusinessType } from './businessTypes';
import { getModuleDefinition, type ModuleDefinition } from './moduleRegistry';

// The sectors whose catalogue is a menu, or a list of services. Their shops see the inventory
// module under that name; a shop with both calls it a catalog.
const MENU_SECTORS: readonly string[] = ['RESTAURANT'];
const SERVICE_CATALOGUE_SECTORS: readonly string[] = ['SERVICES'];

function catalogueLabel(sectors: readonly string[]): string {
  const menu = sectors.some((sector) => MENU_SECTORS.includes(sector));
  const services = sectors.some((sector) => SERVICE_CATALOGUE_SECTORS.includes(sector));
  if (menu && services) return 'Catalog';
  if (menu) return 'Menu';
  if (services) return 'Services';
  return 'Inventory';
}

/**
 * The module's label for the business type. A type without a label of its own borrows the
 * wholesale one, then the shop one; an unknown key is shown as itself.
 */
export function moduleLabel(
  key: string,
  businessType: string | null | undefined,
  sectors?: readonly string[] | null,
): string {
  if (key === 'shop_inventory' && sectors && sectors.length > 0) return catalogueLabel(sectors);
  const definition = getModuleDefinition(key);
  if (!definition) return key;
  const labels = definition.labels;
  return (
    (businessType ? labels[businessType as BusinessType] : undefined) ??
    labels.WHOLESALE ??
    labels.SHOPKEEPER ??
    Object.values(labels)[0] ??
    key
  );
}

/** The module's route for the business type. */
export function moduleRoute(definition: ModuleDefinition, businessType: string | null | undefined): string {
  // The service catalogue has no pages while the service vertical is off; its shops use the inventory.
  if (definition.key === 'shop_inventory' && businessType === 'SERVICE') return definition.route;
  return (businessType ? definition.routeByType[businessType as BusinessType] : undefined) ?? definition.route;
}
