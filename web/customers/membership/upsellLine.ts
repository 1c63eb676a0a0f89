import { multiplyAmount, round2, sumAmounts } from '@/foundation/money';
import { catalogNumberOrZero } from '@/inventory/pricing';
import { lifetimeTierName, membershipTierDisplayName, type MembershipProgram } from './membershipProgram';

/** The identifier of the cart line that sells a membership on the bill. */
export const MEMBERSHIP_UPSELL_LINE_ID = '__membership_upsell__';

export type MembershipUpsellMode = 'enroll' | 'upgrade';

export interface MembershipUpsellLine {
  id: typeof MEMBERSHIP_UPSELL_LINE_ID;
  name: string;
  qty: 1;
  priceRupees: number;
  itemKind: 'SERVICE';
  /** The fee takes no bill discount of any kind. */
  skipBillDiscounts: true;
}

export function buildMembershipUpsellLine(
  mode: MembershipUpsellMode,
  program: MembershipProgram | null | undefined,
  type: string,
  feeRupees: unknown,
): MembershipUpsellLine {
  const name = mode === 'upgrade' ? `${lifetimeTierName(program)} — upgrade` : membershipTierDisplayName(program, type);
  return {
    id: MEMBERSHIP_UPSELL_LINE_ID,
    name,
    qty: 1,
    priceRupees: Math.max(0, catalogNumberOrZero(feeRupees)),
    itemKind: 'SERVICE',
    skipBillDiscounts: true,
  };
}

interface CartLineLike {
  id?: string | null;
  qty?: number | null;
  priceRupees?: number | null;
  lineRole?: string | null;
}

export function isMembershipUpsellLine(line: CartLineLike | null | undefined): boolean {
  return line?.id === MEMBERSHIP_UPSELL_LINE_ID;
}

export function membershipUpsellTotalRupees(lines: readonly CartLineLike[]): number {
  return round2(
    sumAmounts(
      lines
        .filter(isMembershipUpsellLine)
        .map((line) => multiplyAmount(catalogNumberOrZero(line.qty), catalogNumberOrZero(line.priceRupees))),
    ),
  );
}

/** The lines that sell goods: no membership sale line, no exchange-in line. */
export function productCartLines<T extends CartLineLike>(lines: readonly T[]): T[] {
  return lines.filter((line) => !isMembershipUpsellLine(line) && line.lineRole !== 'EXCHANGE_IN');
}
