'use client';

import type { ReactNode } from 'react';
import { Area, AreaChart, Bar, BarChart, CartesianGrid, Cell, Legend, Pie, PieChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { PAYMENT_MIX_COLOURS } from './accents';
import {
  chartRupeeAxisText,
  chartRupeesText,
  dailyChartRows,
  hourlyChartRows,
  namedAmountChartRows,
  namedCountChartRows,
  paymentChartRows,
  staffSalesChartRows,
  topItemsChartRows,
  type ChartMetric,
  type ChartRow,
  type DailyPoint,
  type HourlyPoint,
  type ItemSales,
  type NamedAmount,
  type NamedCount,
  type NamedSales,
  type PaymentSlice,
} from './chartRows';

const AXIS = { fontSize: 12, fill: 'currentColor' } as const;
const GRID = 'hsl(var(--border))';

type TooltipPayload = readonly { payload?: ChartRow }[] | undefined;
/** The tooltip title is the whole name, whatever the axis shows. */
const wholeName = (label: unknown, payload: TooltipPayload) => payload?.[0]?.payload?.name ?? String(label ?? '');
const rupeeAxis = (value: number) => chartRupeeAxisText(value);

function Empty({ text }: { text: string }) {
  return <p className="flex h-40 items-center justify-center text-sm text-muted-foreground">{text}</p>;
}

function Frame({ height, children, label }: { height: number; children: ReactNode; label: string }) {
  return (
    <div className="text-muted-foreground" style={{ height }} role="img" aria-label={label}>
      <ResponsiveContainer width="100%" height="100%">
        {children as never}
      </ResponsiveContainer>
    </div>
  );
}

const metricTooltip = (metric: ChartMetric) => (value: unknown) =>
  metric === 'bills' ? [String(value), 'Bills'] : [chartRupeesText(Number(value)), 'Sales'];

export function DailyTrendChart({ data, metric = 'revenue' }: { data: readonly DailyPoint[]; metric?: ChartMetric }) {
  const rows = dailyChartRows(data, metric);
  return (
    <Frame height={280} label="Daily trend">
      <AreaChart data={rows} margin={{ top: 8, right: 12, bottom: 0, left: 4 }}>
        <CartesianGrid stroke={GRID} strokeDasharray="3 3" />
        <XAxis dataKey="label" tick={AXIS} minTickGap={16} />
        <YAxis tick={AXIS} width={64} allowDecimals={metric !== 'bills'} tickFormatter={metric === 'bills' ? undefined : rupeeAxis} />
        <Tooltip formatter={metricTooltip(metric) as never} labelFormatter={wholeName as never} />
        <Area type="monotone" dataKey="value" stroke="#2563eb" fill="#2563eb" fillOpacity={0.18} strokeWidth={2} isAnimationActive={false} />
      </AreaChart>
    </Frame>
  );
}

export function HourlySalesChart({ data, metric = 'revenue' }: { data: readonly HourlyPoint[]; metric?: ChartMetric }) {
  const rows = hourlyChartRows(data, metric);
  return (
    <Frame height={280} label="Sales by hour">
      <BarChart data={rows} margin={{ top: 8, right: 12, bottom: 0, left: 4 }}>
        <CartesianGrid stroke={GRID} strokeDasharray="3 3" vertical={false} />
        <XAxis dataKey="label" tick={AXIS} interval="preserveStartEnd" />
        <YAxis tick={AXIS} width={64} allowDecimals={metric !== 'bills'} tickFormatter={metric === 'bills' ? undefined : rupeeAxis} />
        <Tooltip formatter={metricTooltip(metric) as never} labelFormatter={wholeName as never} />
        <Bar dataKey="value" fill="#7c3aed" radius={[4, 4, 0, 0]} isAnimationActive={false} />
      </BarChart>
    </Frame>
  );
}

export function PaymentMixChart({ data }: { data: readonly PaymentSlice[] }) {
  const rows = paymentChartRows(data).filter((row) => row.value > 0);
  if (rows.length === 0) return <Empty text="No payment data for this period." />;
  return (
    <Frame height={280} label="Payment mix">
      <PieChart>
        <Pie data={rows} dataKey="value" nameKey="label" innerRadius="55%" outerRadius="80%" paddingAngle={2} isAnimationActive={false}>
          {rows.map((row, i) => (
            <Cell key={row.label} fill={PAYMENT_MIX_COLOURS[i % PAYMENT_MIX_COLOURS.length]} />
          ))}
        </Pie>
        <Tooltip formatter={((value: unknown, _n: unknown, item: { payload?: ChartRow }) => [chartRupeesText(Number(value)), item?.payload?.name ?? '']) as never} />
        <Legend verticalAlign="bottom" height={28} wrapperStyle={{ fontSize: 12 }} />
      </PieChart>
    </Frame>
  );
}

function HorizontalBars({ rows, colour, tooltip, label, labelWidth }: { rows: ChartRow[]; colour: string; tooltip: string; label: string; labelWidth: number }) {
  return (
    <Frame height={Math.max(160, rows.length * 34 + 40)} label={label}>
      <BarChart data={rows} layout="vertical" margin={{ top: 4, right: 16, bottom: 0, left: 4 }}>
        <CartesianGrid stroke={GRID} strokeDasharray="3 3" horizontal={false} />
        <XAxis type="number" tick={AXIS} tickFormatter={rupeeAxis} />
        <YAxis type="category" dataKey="label" tick={AXIS} width={labelWidth} interval={0} />
        <Tooltip formatter={((value: unknown) => [chartRupeesText(Number(value)), tooltip]) as never} labelFormatter={wholeName as never} />
        <Bar dataKey="value" fill={colour} radius={[0, 4, 4, 0]} isAnimationActive={false} />
      </BarChart>
    </Frame>
  );
}

export function StaffSalesChart({ data }: { data: readonly NamedSales[] }) {
  const rows = staffSalesChartRows(data);
  if (rows.length === 0) return <Empty text="No staff sales in this period." />;
  return <HorizontalBars rows={rows} colour="#059669" tooltip="Sales" label="Staff sales" labelWidth={104} />;
}

export function NamedAmountBarChart({ data, emptyLabel = 'No amounts to chart.' }: { data: readonly NamedAmount[]; emptyLabel?: string }) {
  const rows = namedAmountChartRows(data);
  if (rows.length === 0) return <Empty text={emptyLabel} />;
  return <HorizontalBars rows={rows} colour="#d97706" tooltip="Amount" label="Amounts" labelWidth={116} />;
}

export function TopItemsChart({ data }: { data: readonly ItemSales[] }) {
  const rows = topItemsChartRows(data);
  if (rows.length === 0) return <Empty text="No item lines in this period." />;
  return (
    <Frame height={300} label="Top items">
      <BarChart data={rows} margin={{ top: 8, right: 4, bottom: 48, left: 40 }}>
        <CartesianGrid stroke={GRID} strokeDasharray="3 3" vertical={false} />
        <XAxis dataKey="label" tick={{ ...AXIS, fontSize: 11 }} interval={0} angle={-30} textAnchor="end" height={56} />
        <YAxis yAxisId="qty" tick={AXIS} width={44} />
        <YAxis yAxisId="revenue" orientation="right" tick={AXIS} width={56} tickFormatter={rupeeAxis} />
        <Tooltip
          formatter={((value: unknown, key: unknown) => (key === 'revenue' ? [chartRupeesText(Number(value)), 'Revenue'] : [String(value), 'Qty sold'])) as never}
          labelFormatter={wholeName as never}
        />
        <Bar yAxisId="qty" dataKey="value" name="Qty sold" fill="#0891b2" radius={[4, 4, 0, 0]} isAnimationActive={false} />
        <Bar yAxisId="revenue" dataKey="revenue" name="Revenue" fill="#4f46e5" radius={[4, 4, 0, 0]} isAnimationActive={false} />
      </BarChart>
    </Frame>
  );
}

export function NamedCountBarChart({ data, emptyLabel = 'No data to chart.', valueLabel = 'Count' }: { data: readonly NamedCount[]; emptyLabel?: string; valueLabel?: string }) {
  const rows = namedCountChartRows(data);
  if (rows.length === 0) return <Empty text={emptyLabel} />;
  return (
    <Frame height={280} label={valueLabel}>
      <BarChart data={rows} margin={{ top: 8, right: 12, bottom: 40, left: 40 }}>
        <CartesianGrid stroke={GRID} strokeDasharray="3 3" vertical={false} />
        <XAxis dataKey="label" tick={{ ...AXIS, fontSize: 11 }} interval={0} angle={-30} textAnchor="end" height={56} />
        <YAxis tick={AXIS} allowDecimals={false} width={44} />
        <Tooltip formatter={((value: unknown) => [String(value), valueLabel]) as never} labelFormatter={wholeName as never} />
        <Bar dataKey="value" fill="#e11d48" radius={[4, 4, 0, 0]} isAnimationActive={false} />
      </BarChart>
    </Frame>
  );
}
