'use client';

import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import {
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Input,
  useToast,
} from '@/foundation/ui';
import type { ShopInvoiceKind } from '@/counter/settings';
import { failureTextOf } from '@/counter/submit';
import { formatBillTime } from './billTime';
import { staffCorrectionBody, staffHistoryTitle, staffHistoryUrl, staffWindowText, type StaffHistoryAnswer } from './salesStaff';
import type { BillDetail } from './InvoiceDetailPage';

function ChangeStaffDialog({ bill, onClose, onSaved }: { bill: BillDetail; onClose: () => void; onSaved: () => void }) {
  const { toast } = useToast();
  const [staffId, setStaffId] = useState(typeof bill.staffId === 'string' ? bill.staffId : '');
  const [reason, setReason] = useState('');
  const [busy, setBusy] = useState(false);
  const staff = useQuery({
    queryKey: ['staff', 'active'],
    queryFn: ({ signal }) => apiFetch<{ id: string; name: string }[]>('/api/v1/staff?status=ACTIVE', { signal }),
  });
  const save = async () => {
    setBusy(true);
    try {
      await apiFetch(staffHistoryUrl(bill.id), { method: 'PATCH', body: JSON.stringify(staffCorrectionBody(staffId, reason)) });
      toast({ title: 'Sales staff updated', description: 'Commission reports will reflect the new assignee.', variant: 'success' });
      onSaved();
    } catch (error) {
      toast({ title: 'Could not update staff', description: failureTextOf(error, 'Try again'), variant: 'destructive' });
      setBusy(false);
    }
  };
  return (
    <Dialog open onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Change sales staff</DialogTitle>
          <DialogDescription>
            {staffWindowText(bill.staffReassignWindowHours)} Bill totals and items stay unchanged. Changes appear in staff history.
          </DialogDescription>
        </DialogHeader>
        <label className="grid gap-1 text-sm">
          <span>Staff member</span>
          <select className="h-9 rounded-md border bg-background px-2" value={staffId} onChange={(event) => setStaffId(event.target.value)}>
            <option value="">Unassigned / walk-in</option>
            {(staff.data ?? []).map((member) => (
              <option key={member.id} value={member.id}>
                {member.name}
              </option>
            ))}
          </select>
        </label>
        <label className="grid gap-1 text-sm">
          <span>Reason (optional)</span>
          <Input placeholder="Wrong staff selected at counter" value={reason} onChange={(event) => setReason(event.target.value)} />
        </label>
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button onClick={() => void save()} disabled={busy}>
            {busy ? 'Saving…' : 'Save staff'}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

/** Who sold the bill, the history of corrections, and the correction itself where allowed. */
export function SalesStaffPanel({ bill, kind }: { bill: BillDetail; kind: ShopInvoiceKind }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const timeZone = useAuthStore((s) => s.timezone);
  const client = useQueryClient();
  const [changing, setChanging] = useState(false);
  const history = useQuery({
    queryKey: [...queryKeys.modules.shop.invoices(orgId, { staff: bill.id, kind })],
    queryFn: ({ signal }) => apiFetch<StaffHistoryAnswer>(staffHistoryUrl(bill.id), { signal }),
  });
  const name = history.data?.salesBoyName ?? bill.salesBoyName ?? null;
  return (
    <Card data-testid="sales-staff">
      <CardHeader className="flex flex-row items-center justify-between gap-2 space-y-0 pb-2">
        <CardTitle className="text-base">Sales staff</CardTitle>
        {bill.canReassignStaff ? (
          <Button size="sm" variant="outline" onClick={() => setChanging(true)}>
            Change staff
          </Button>
        ) : null}
      </CardHeader>
      <CardContent className="grid gap-1 text-sm">
        <div className="font-medium">{name || '—'}</div>
        {bill.staffCorrection?.correctedAt ? <div className="text-xs text-muted-foreground">Staff corrected · {formatBillTime(bill.staffCorrection.correctedAt, timeZone)}</div> : null}
        <ul className="mt-1 grid gap-1">
          {(history.data?.history ?? []).map((entry) => (
            <li key={entry.id} className="text-xs text-muted-foreground">
              <span className="text-foreground">
                {staffHistoryTitle(entry.action)}
                {entry.staffName ? ` · ${entry.staffName}` : ''}
              </span>{' '}
              {formatBillTime(entry.createdAt, timeZone)}
              {entry.changedByName ? ` · By ${entry.changedByName}` : ''}
              {entry.reason ? ` · Reason: ${entry.reason}` : ''}
            </li>
          ))}
        </ul>
      </CardContent>
      {changing ? (
        <ChangeStaffDialog
          bill={bill}
          onClose={() => setChanging(false)}
          onSaved={() => {
            setChanging(false);
            void client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.invoices(orgId).slice(0, 4)] });
          }}
        />
      ) : null}
    </Card>
  );
}
