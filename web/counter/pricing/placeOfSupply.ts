export { resolvePlaceOfSupply, type PlaceOfSupply, type PlaceOfSupplyInput } from '@/foundation/tax';
