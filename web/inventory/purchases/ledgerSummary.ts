import { resolvePlaceOfSupply, splitGstPaise, type SupplyType } from '@/foundation/tax';
import { paymentTerms } from './purchaseTerms';

export interface LedgerSummaryInput {
  subtotalPaise: bigint;
  discountPaise: bigint;
  taxPaise: bigint;
  extraChargesPaise: bigint;
  totalPaise?: bigint | null;
  paidPaise: bigint;
  stored?: { cgstPaise: bigint; sgstPaise: bigint; igstPaise: bigint; supplyType: SupplyType } | null;
  supplierGstin?: string | null;
  shopGstin?: string | null;
  shopStateCode?: string | null;
}

export interface LedgerSummaryFigures {
  grandPaise: bigint;
  taxableValuePaise: bigint;
  cgstPaise: bigint;
  sgstPaise: bigint;
  igstPaise: bigint;
  balancePaise: bigint;
  supplyType: SupplyType;
}

/**
 * The totals block's figures: the grand total given, else worked out; the tax split as the
 * purchase stored it, else by the place of supply between the supplier's and the shop's states.
 */
export function ledgerSummaryFigures(input: LedgerSummaryInput): LedgerSummaryFigures {
  const grandPaise = input.totalPaise ?? input.subtotalPaise - input.discountPaise + input.taxPaise + input.extraChargesPaise;
  const split = input.stored
    ? { ...input.stored }
    : (() => {
        const place = resolvePlaceOfSupply({ sellerGstin: input.supplierGstin, buyerGstin: input.shopGstin, buyerStateCode: input.shopStateCode });
        const parts = splitGstPaise(input.taxPaise, place.supplyType);
        return { cgstPaise: parts.cgstPaise, sgstPaise: parts.sgstPaise, igstPaise: parts.igstPaise, supplyType: place.supplyType };
      })();
  const balance = grandPaise - input.paidPaise;
  return { grandPaise, taxableValuePaise: grandPaise - input.taxPaise, ...split, balancePaise: balance > 0n ? balance : 0n };
}

export function termsLabel(value: string | null | undefined): string {
  return paymentTerms.find((term) => term.value === value)?.label ?? value ?? '—';
}
