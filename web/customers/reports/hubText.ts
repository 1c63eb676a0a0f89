import { formatINR } from '@/foundation/format';
import { divideAmount, toWholePaise, type PaiseInput } from '@/foundation/money';

export interface SalesTileInput {
  salesPaise: PaiseInput;
  invoiceCount: number;
  paymentSplit?: Record<string, number> | null;
}

/** "17 invoices · avg ₹100 · UPI 9 · CASH 5 · BANK 2": the average only when there are bills, then the three most used tenders. */
export function salesTileHint({ salesPaise, invoiceCount, paymentSplit }: SalesTileInput): string {
  const count = Number(invoiceCount) || 0;
  const parts = [`${count} invoices`];
  if (count > 0) {
    const average = toWholePaise(divideAmount(toWholePaise(salesPaise).toString(), count).toFixed());
    parts.push(`avg ${formatINR(average)}`);
  }
  const methods = Object.entries(paymentSplit ?? {})
    .filter(([, n]) => Number(n) > 0)
    .sort((a, b) => Number(b[1]) - Number(a[1]))
    .slice(0, 3);
  for (const [method, n] of methods) parts.push(`${method} ${n}`);
  return parts.join(' · ');
}

/** "+2.5%" or "-3.0%", with whether it reads as a gain. */
export function comparisonPercentText(deltaPercent: number): { text: string; positive: boolean } {
  const value = Number(deltaPercent) || 0;
  const positive = value >= 0;
  const rounded = Math.abs(value).toFixed(1);
  return { text: `${positive ? '+' : '-'}${rounded}%`, positive };
}
