'use client';

import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { apiFetch, BRANCH_ALL } from '@/foundation/api';
import { useShopBranchConfig } from '@/foundation/branch';
import { Label } from '@/foundation/ui';
import {
  chosenPaymentQrAccount,
  paymentQrBillFields,
  paymentQrChoiceLabel,
  paymentQrChoices,
  readPaymentQrAccount,
  resolvePaymentQrAccount,
  staffUpiPath,
  type PaymentQrAccount,
  type UpiAccountOption,
} from '@/counter/tender';

export const PAYMENT_QR_ACCOUNT_LABEL = 'Payment QR UPI account';
/** The resolved account stays fresh this long. */
export const PAYMENT_QR_ACCOUNT_STALE_MS = 60_000;

export interface BillPaymentQr {
  /** The account whose QR the bill shows, after the cashier's choice. */
  account: PaymentQrAccount | null;
  /** The staff member's accounts to choose from; empty when there is nothing to choose. */
  choices: UpiAccountOption[];
  chosenId: string | null;
  choose: (id: string) => void;
  /** What the bill carries; null when no account is known. */
  billFields: { showUpiQrOnInvoice: boolean; checkoutStaffUpiId: string | null } | null;
}

/**
 * The payment QR account of the bill: the sales staff member's as the cloud resolves it, else
 * the branch's own. The choice starts at the resolved account and is forgotten when the staff
 * member or the branch changes.
 */
export function usePaymentQrAccount({ orgId, staffId, branchId }: { orgId: string | null; staffId: string | null; branchId: string | null }): BillPaymentQr {
  const [choice, setChoice] = useState<{ id: string; staffId: string | null; branchId: string | null } | null>(null);
  const chosen = choice && choice.staffId === staffId && choice.branchId === branchId ? choice.id : null;
  const enabled = orgId !== null && branchId !== null && branchId !== BRANCH_ALL;
  const resolved = useQuery({
    queryKey: ['shop', orgId, 'staff-upi', branchId, staffId, chosen],
    queryFn: async () => readPaymentQrAccount(await apiFetch(staffUpiPath({ staffId, branchId, staffUpiId: chosen }))),
    enabled,
    staleTime: PAYMENT_QR_ACCOUNT_STALE_MS,
    retry: false,
    refetchOnWindowFocus: false,
    placeholderData: keepPreviousData,
  });
  const branches = useShopBranchConfig();
  const branch = enabled ? (branches.data?.branches.find((entry) => entry.id === branchId) ?? null) : null;
  const resolvedAccount = enabled ? resolvePaymentQrAccount(resolved.data ?? null, branch) : null;
  const chosenId = chosen ?? resolvedAccount?.id ?? null;
  const fields = paymentQrBillFields(resolvedAccount, chosenId);
  return {
    account: chosenPaymentQrAccount(resolvedAccount, chosenId),
    choices: paymentQrChoices(resolvedAccount),
    chosenId,
    choose: (id) => setChoice({ id, staffId, branchId }),
    billFields: resolvedAccount ? { showUpiQrOnInvoice: fields.showUpiQrOnInvoice ?? false, checkoutStaffUpiId: fields.checkoutStaffUpiId ?? null } : null,
  };
}

/** "Payment QR UPI account": shown only when the staff member has several accounts to choose from. */
export function PaymentQrAccountField({ paymentQr }: { paymentQr: BillPaymentQr }) {
  if (paymentQr.choices.length === 0) return null;
  return (
    <div className="grid gap-2">
      <Label htmlFor="counter-payment-qr-account">{PAYMENT_QR_ACCOUNT_LABEL}</Label>
      <select
        id="counter-payment-qr-account"
        className="h-9 rounded-md border bg-background px-2 text-sm"
        value={paymentQr.chosenId ?? ''}
        onChange={(event) => paymentQr.choose(event.target.value)}
      >
        {paymentQr.choices.map((option) => (
          <option key={option.id} value={option.id}>
            {paymentQrChoiceLabel(option)}
          </option>
        ))}
      </select>
    </div>
  );
}
