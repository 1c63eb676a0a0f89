import { gstinStateCode, normalizeStateCode } from '@/foundation/fields';
import type { SupplyType } from './supplyType';

export interface PlaceOfSupplyInput {
  sellerStateCode?: string | number | null;
  sellerGstin?: string | null;
  buyerStateCode?: string | number | null;
  buyerGstin?: string | null;
  placeOfSupplyStateCode?: string | number | null;
}

export interface PlaceOfSupply {
  sellerStateCode: string | null;
  buyerStateCode: string | null;
  placeOfSupply: string | null;
  supplyType: SupplyType;
}

function stateOf(code: string | number | null | undefined, gstin: string | null | undefined): string | null {
  return normalizeStateCode(code) ?? gstinStateCode(typeof gstin === 'string' ? gstin.trim() : null);
}

/**
 * Seller and buyer states (a state code or name, else the GSTIN's first two
 * digits) and the place of supply. Tax is integrated only when both the
 * seller's state and the place of supply are known and differ; with anything
 * unknown the bill stays within the state.
 */
export function resolvePlaceOfSupply(input: PlaceOfSupplyInput): PlaceOfSupply {
  const sellerStateCode = stateOf(input.sellerStateCode, input.sellerGstin);
  const buyerStateCode = stateOf(input.buyerStateCode, input.buyerGstin);
  const placeOfSupply = normalizeStateCode(input.placeOfSupplyStateCode) ?? buyerStateCode ?? sellerStateCode;
  const destination = placeOfSupply ?? buyerStateCode ?? sellerStateCode;
  const supplyType: SupplyType =
    sellerStateCode !== null && destination !== null && sellerStateCode !== destination ? 'INTER' : 'INTRA';
  return { sellerStateCode, buyerStateCode, placeOfSupply, supplyType };
}
