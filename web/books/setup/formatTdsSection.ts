export interface TdsSectionLabelInput {
  sectionCode: string;
  kind: string;
  rateBps: number;
}

/** "194J · TDS · 10.00%": a section of the TDS/TCS master with its rate (basis points ÷ 100). */
export function formatTdsSection({ sectionCode, kind, rateBps }: TdsSectionLabelInput): string {
  const bps = Number.isFinite(rateBps) ? Math.round(rateBps) : 0;
  const whole = Math.trunc(Math.abs(bps) / 100);
  const fraction = String(Math.abs(bps) % 100).padStart(2, '0');
  return `${sectionCode} · ${kind} · ${bps < 0 ? '-' : ''}${whole}.${fraction}%`;
}
