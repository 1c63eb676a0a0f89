import { formatRupees } from '@/foundation/format';
import { paiseToRupees, type PaiseInput } from '@/foundation/money';

/** One bar, slice or point as a chart draws it: `label` on the axis, `name` whole for the tooltip. */
export interface ChartRow {
  label: string;
  name: string;
  value: number;
}

export type ChartMetric = 'revenue' | 'bills';

export interface DailyPoint {
  date: string;
  salesPaise: PaiseInput;
  billCount: number;
}
export interface HourlyPoint {
  hour: number;
  label: string;
  salesPaise: PaiseInput;
  billCount: number;
}
export interface PaymentSlice {
  method: string;
  salesPaise: PaiseInput;
  billCount: number;
}
export interface NamedSales {
  name: string;
  salesPaise: PaiseInput;
  billCount: number;
}
export interface ItemSales {
  name: string;
  qtySold: number | string;
  revenuePaise: PaiseInput;
}
export interface NamedAmount {
  name: string;
  amountRupees: number | string;
}
export interface NamedCount {
  name: string;
  count: number;
}

/** A name longer than `limit` code points keeps its first `limit − 2` and "…". */
export function truncateChartLabel(name: string, limit: number): string {
  const points = Array.from(name ?? '');
  if (points.length <= limit) return name ?? '';
  return `${points.slice(0, Math.max(0, limit - 2)).join('')}…`;
}

/** A money value in a chart's tooltip. */
/** An axis tick in Indian units: ₹950, ₹1.5k, ₹75k, ₹2.5L, ₹10L, ₹1.2Cr. */
export function chartRupeeAxisText(rupees: number): string {
  const short = (value: number) => String(Math.round(value * 10) / 10);
  const size = Math.abs(rupees);
  if (size >= 10_000_000) return `₹${short(rupees / 10_000_000)}Cr`;
  if (size >= 100_000) return `₹${short(rupees / 100_000)}L`;
  if (size >= 1_000) return `₹${short(rupees / 1_000)}k`;
  return `₹${short(rupees)}`;
}

export function chartRupeesText(rupees: number): string {
  return formatRupees(rupees);
}

const metricValue = (metric: ChartMetric, salesPaise: PaiseInput, billCount: number) =>
  metric === 'bills' ? Number(billCount) || 0 : paiseToRupees(salesPaise);

export function dailyChartRows(points: readonly DailyPoint[], metric: ChartMetric = 'revenue'): ChartRow[] {
  return points.map((point) => {
    const label = chartDayLabel(point.date);
    return { label, name: label, value: metricValue(metric, point.salesPaise, point.billCount) };
  });
}

/** A day as day and short month; a date that does not read is shown as given. */
export function chartDayLabel(date: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!match) return date;
  const day = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  if (day.getMonth() !== Number(match[2]) - 1) return date;
  return day.toLocaleDateString('en-IN', { day: 'numeric', month: 'short' });
}

export function hourlyChartRows(points: readonly HourlyPoint[], metric: ChartMetric = 'revenue'): ChartRow[] {
  return points.map((point) => ({
    label: `${point.hour}h`,
    name: (point.label ?? '').replace(/–/g, '-'),
    value: metricValue(metric, point.salesPaise, point.billCount),
  }));
}

export function paymentChartRows(slices: readonly PaymentSlice[]): ChartRow[] {
  return slices.map((slice) => ({
    label: slice.method,
    name: `${slice.method} (${slice.billCount} bills)`,
    value: paiseToRupees(slice.salesPaise),
  }));
}

export function staffSalesChartRows(rows: readonly NamedSales[]): ChartRow[] {
  return rows.slice(0, 8).map((row) => ({ label: truncateChartLabel(row.name, 14), name: row.name, value: paiseToRupees(row.salesPaise) }));
}

export interface ItemChartRow extends ChartRow {
  /** Revenue in rupees; `value` is the quantity sold. */
  revenue: number;
}

export function topItemsChartRows(items: readonly ItemSales[]): ItemChartRow[] {
  return items.slice(0, 10).map((item) => ({
    label: truncateChartLabel(item.name, 18),
    name: item.name,
    value: Number(item.qtySold) || 0,
    revenue: paiseToRupees(item.revenuePaise),
  }));
}

export function namedAmountChartRows(rows: readonly NamedAmount[]): ChartRow[] {
  return rows
    .map((row) => ({ label: truncateChartLabel(row.name, 16), name: row.name, value: Number(row.amountRupees) || 0 }))
    .filter((row) => row.value > 0)
    .slice(0, 12);
}

export function namedCountChartRows(rows: readonly NamedCount[]): ChartRow[] {
  return rows
    .map((row) => ({ label: truncateChartLabel(row.name, 18), name: row.name, value: Number(row.count) || 0 }))
    .filter((row) => row.value > 0);
}
