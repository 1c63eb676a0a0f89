'use client';

import { useState } from 'react';
import { Download } from 'lucide-react';
import { useQuery } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { paiseToRupeeText } from '@/foundation/money';
import { downloadBlob } from '@/customers/reports/downloadBlob';
import { Button, Card, CardContent, CardHeader, CardTitle, Input, Label, PageContainer, PageHeader } from '../projects/projectKit';
import { useOrgId } from '../projects/useProjects';
import { FloorGate } from './FloorGate';
import { areaRangeQuery, defaultAreaRange } from './areaRange';
import { AREA_REPORT_FILE_NAME, areaReportCsv, readAreaRows } from './restaurantRecords';

/** "₹" and the rupees with two decimals in Indian grouping. */
export function netRupeesText(paise: bigint): string {
  const [whole, fraction] = paiseToRupeeText(paise < 0n ? -paise : paise).split('.');
  const grouped = BigInt(whole ?? '0').toLocaleString('en-IN');
  return `${paise < 0n ? '-' : ''}₹${grouped}.${fraction ?? '00'}`;
}

function AreaReport() {
  const orgId = useOrgId();
  const [range, setRange] = useState(() => defaultAreaRange(new Date()));
  const query = areaRangeQuery(range.from, range.to);
  const report = useQuery({
    queryKey: ['restaurant-area-report', orgId, query?.from, query?.to],
    queryFn: async ({ signal }) => readAreaRows(await apiFetch<unknown>(
      `/api/v1/restaurant/reports/area?from=${encodeURIComponent(query?.from ?? '')}&to=${encodeURIComponent(query?.to ?? '')}`, { signal })),
    enabled: orgId !== '' && query !== null,
  });
  const rows = report.data ?? [];
  function download() {
    downloadBlob(new Blob([areaReportCsv(rows)], { type: 'text/csv;charset=utf-8' }), AREA_REPORT_FILE_NAME);
  }
  return (
    <PageContainer>
      <PageHeader
        title="Area-wise sales"
        description="Net sales grouped by restaurant table section (floor area)."
        actions={<Button variant="outline" disabled={!report.data} onClick={download}><Download className="mr-1 h-4 w-4" />Download CSV</Button>}
      />
      <Card className="mb-4">
        <CardHeader><CardTitle className="text-base">Date range</CardTitle></CardHeader>
        <CardContent className="grid gap-3 sm:grid-cols-2">
          <div className="space-y-1">
            <Label htmlFor="area-from">From</Label>
            <Input id="area-from" type="datetime-local" value={range.from} onChange={(e) => setRange((r) => ({ ...r, from: e.target.value }))} />
          </div>
          <div className="space-y-1">
            <Label htmlFor="area-to">To</Label>
            <Input id="area-to" type="datetime-local" value={range.to} onChange={(e) => setRange((r) => ({ ...r, to: e.target.value }))} />
          </div>
        </CardContent>
      </Card>
      {query === null ? <p className="text-sm text-destructive">Choose a start before the end.</p> : null}
      {report.isError ? <p className="text-sm text-destructive">{report.error instanceof Error ? report.error.message : 'Failed to load the report'}</p> : null}
      {report.isLoading ? <p className="text-sm text-muted-foreground">Loading...</p> : null}
      {report.data && rows.length === 0 ? <p className="text-sm text-muted-foreground">No table-linked sales in this range.</p> : null}
      {rows.length > 0 ? (
        <div className="overflow-x-auto rounded-lg border">
          <table className="w-full text-sm">
            <thead className="bg-muted/50 text-left">
              <tr><th className="p-2">Area</th><th className="p-2 text-right">Sales</th><th className="p-2 text-right">Net</th></tr>
            </thead>
            <tbody>
              {rows.map((row) => (
                <tr key={row.area} className="border-t" data-testid="area-row">
                  <td className="p-2">{row.area}</td>
                  <td className="p-2 text-right tabular-nums">{row.saleCount}</td>
                  <td className="p-2 text-right tabular-nums">{netRupeesText(row.netSalesPaise)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      ) : null}
    </PageContainer>
  );
}

export function AreaSalesPage() {
  return (
    <FloorGate
      moduleKey="restaurant_tables"
      off="Restaurant tables module is not enabled for this organization."
      back={{ label: 'Back to dashboard', href: '/dashboard' }}
    >
      <AreaReport />
    </FloorGate>
  );
}
