import { divideRupees, maxAmount, round2, subtractRupees, type AmountInput } from '@/foundation/money';
import type { SupplyType } from './supplyType';

export interface GstRupeesSplit {
  gstRupees: number;
  cgstRupees: number;
  sgstRupees: number;
  igstRupees: number;
  supplyType: SupplyType;
}

export interface GstPaiseSplit {
  gstPaise: bigint;
  cgstPaise: bigint;
  sgstPaise: bigint;
  igstPaise: bigint;
  supplyType: SupplyType;
}

function supplyTypeOf(value: unknown): SupplyType {
  return value === 'INTER' ? 'INTER' : 'INTRA';
}

/**
 * Tax in rupees split between centre and state (the central half rounded up
 * to the paisa, the rest to the state), or all integrated between states.
 */
export function splitGstRupees(gstRupees: AmountInput, supplyType?: SupplyType | string | null): GstRupeesSplit {
  const type = supplyTypeOf(supplyType);
  if (gstRupees === 0) return { gstRupees: 0, cgstRupees: 0, sgstRupees: 0, igstRupees: 0, supplyType: type };
  const tax = typeof gstRupees === 'number' ? Math.max(0, round2(gstRupees)) : round2(maxAmount(0, gstRupees));
  if (type === 'INTER') return { gstRupees: tax, cgstRupees: 0, sgstRupees: 0, igstRupees: tax, supplyType: type };
  const cgstRupees = divideRupees(tax, 2);
  return { gstRupees: tax, cgstRupees, sgstRupees: subtractRupees(tax, cgstRupees), igstRupees: 0, supplyType: type };
}

/** Tax in whole paise split the same way; an odd paisa goes to the state. */
export function splitGstPaise(gstPaise: bigint, supplyType?: SupplyType | string | null): GstPaiseSplit {
  const tax = gstPaise < 0n ? 0n : gstPaise;
  const type = supplyTypeOf(supplyType);
  if (type === 'INTER') return { gstPaise: tax, cgstPaise: 0n, sgstPaise: 0n, igstPaise: tax, supplyType: type };
  const cgstPaise = tax / 2n;
  return { gstPaise: tax, cgstPaise, sgstPaise: tax - cgstPaise, igstPaise: 0n, supplyType: type };
}
