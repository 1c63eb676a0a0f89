import { describe, expect, it } from 'vitest';
import { DEFAULT_INVOICE_ADMIN_POLICY, resolveInvoiceAdminPolicy } from './invoiceAdminPolicy';

describe('resolveInvoiceAdminPolicy', () => {
  it.each([
    [null, DEFAULT_INVOICE_ADMIN_POLICY],
    [{ allowEdit: 'true', editWindow: 60, allowCustomDateAndSequence: 1 }, DEFAULT_INVOICE_ADMIN_POLICY],
    [{ allowEdit: true, editWindow: 45 }, { allowEdit: true, editWindow: 45, allowCustomDateAndSequence: false }],
    [{ editWindow: 'ALL', allowCustomDateAndSequence: true }, { allowEdit: false, editWindow: 'all', allowCustomDateAndSequence: true }],
    [{ shop: { invoiceAdminPolicy: { editWindow: 'all' } } }, { ...DEFAULT_INVOICE_ADMIN_POLICY, editWindow: 'all' }],
    [{ invoiceAdminPolicy: { allowEdit: true }, invoice: {} }, { ...DEFAULT_INVOICE_ADMIN_POLICY, allowEdit: true }],
  ])('%o resolves to %o', (input, policy) => {
    expect(resolveInvoiceAdminPolicy(input)).toEqual(policy);
  });
});
