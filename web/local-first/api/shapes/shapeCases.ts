/**
 * The shop calls checked on both sides, over the records of `shopSample.json`: each with the
 * shape its answer must have and, for reads, the part of the answer that must be equal whether
 * the device or the cloud answered (the same records give the same rows in the same order).
 */
import type { z } from 'zod';
import sample from './shopSample.json';
import {
  activityShapes,
  booksStatusShape,
  catalogProductsShape,
  categoriesShape,
  cursorPageOf,
  customerMembershipShape,
  customerShapes,
  dashboardShape,
  engagementShape,
  inventoryShapes,
  membershipPreviewShape,
  membershipProgramShape,
  pickerShapes,
  purchaseDetailShape,
  purchaseRowShape,
  returnableLinesShape,
  returnReceiptShape,
  returnRowShape,
  saleByBarcodeShape,
  cashierSummaryShape,
  saleStaffShape,
  saleDetailShape,
  saleListRowShape,
  saleLookupShape,
  staffShapes,
  staffUpiShape,
  syncStatusShape,
  writeShapes,
} from './localApiShapes';

export const SAMPLE = sample;
export const SAMPLE_ORG = sample.orgId;
export const SAMPLE_BRANCH = sample.mainBranchId;
export const SAMPLE_RETAIL_CODE = sample.retailUnlockCode;

type Json = Record<string, unknown>;

export interface ReadCase {
  path: string;
  shape: z.ZodTypeAny;
  /** Read with the organisation's retail unlock held. */
  retail?: boolean;
  /** What both sides must agree on; absent: the shape alone (figures that are each side's own). */
  same?: (answer: never) => unknown;
}

/** A cart of a staple (in the sample membership's scope) and an oil (outside it). */
const PREVIEW_ITEMS = encodeURIComponent(
  JSON.stringify([
    { qty: 2, priceRupees: 649.5, inventoryItemId: 'inv-rice-5' },
    { qty: 1, priceRupees: 155, inventoryItemId: 'inv-oil' },
  ]),
);

const ids = (rows: { id: string }[]) => rows.map((row) => row.id);
const pageIds = (page: { items: { id: string }[]; hasMore: boolean }) => ({ ids: ids(page.items), hasMore: page.hasMore });
const dataIds = (answer: { data: { id: string }[] }) => ids(answer.data);

export const READ_CASES: readonly ReadCase[] = [
  { path: '/api/v1/shop/sales', shape: cursorPageOf(saleListRowShape), same: pageIds },
  { path: '/api/v1/shop/sales?limit=0', shape: cursorPageOf(saleListRowShape), same: pageIds },
  { path: '/api/v1/shop/sales?limit=1&cursor=sale-2', shape: cursorPageOf(saleListRowShape), same: pageIds },
  { path: '/api/v1/shop/sales?limit=1&cursor=gone', shape: cursorPageOf(saleListRowShape), same: pageIds },
  { path: '/api/v1/shop/sales?limit=1000', shape: cursorPageOf(saleListRowShape), retail: true, same: pageIds },
  { path: '/api/v1/shop/tax-invoices?q=asha', shape: cursorPageOf(saleListRowShape), same: pageIds },
  { path: '/api/v1/shop/sales?customerId=cust-ravi', shape: cursorPageOf(saleListRowShape), retail: true, same: pageIds },
  { path: '/api/v1/shop/retail-invoices', shape: cursorPageOf(saleListRowShape), retail: true, same: pageIds },
  {
    path: '/api/v1/shop/sales/sale-1',
    shape: saleDetailShape,
    same: (sale: { id: string; billNumber: string; items: unknown[] }) => [sale.id, sale.billNumber, sale.items.length],
  },
  { path: '/api/v1/shop/retail-invoices/sale-3', shape: saleDetailShape, retail: true, same: (sale: { id: string }) => sale.id },
  { path: '/api/v1/shop/sales/lookup?bill=ss%2F26-27%2F0002', shape: saleLookupShape, same: (row: unknown) => row },
  { path: '/api/v1/shop/sales/lookup?barcode=8901000000042', shape: saleByBarcodeShape, retail: true, same: (row: unknown) => row },
  { path: '/api/v1/shop/sales/sale-2/staff', shape: saleStaffShape, same: (a: z.infer<typeof saleStaffShape>) => [a.salesBoyName, a.staffId, a.history.length] },
  { path: '/api/v1/shop/dashboard/cashier-summary?period=30d', shape: cashierSummaryShape, same: (a: unknown) => a },
  {
    path: '/api/v1/shop/dashboard?period=range&from=2026-12-01&to=2026-12-31',
    shape: dashboardShape,
    retail: true,
    same: (d: z.infer<typeof dashboardShape>) => ({
      invoiceCount: d.invoiceCount,
      salesPaise: d.salesPaise,
      paymentSplit: d.paymentSplit,
      profitPaise: d.profitPaise,
      lowStockCount: d.lowStockCount,
      stockValueRupees: d.stockValueRupees,
      recent: ids(d.recentInvoices),
    }),
  },
  { path: '/api/v1/shop/inventory?q=rice', shape: inventoryShapes.search, same: dataIds },
  { path: `/api/v1/shop/inventory?q=${encodeURIComponent('₹649.50')}`, shape: inventoryShapes.search, same: dataIds },
  { path: '/api/v1/shop/inventory?q=s&limit=2', shape: inventoryShapes.search, same: dataIds },
  { path: '/api/v1/shop/inventory?for=billing', shape: inventoryShapes.billing, same: dataIds },
  { path: '/api/v1/shop/inventory?for=billing&productId=prod-rice', shape: inventoryShapes.list, same: ids },
  {
    path: '/api/v1/shop/inventory?paginated=1&limit=2&cursor=inv-rice-5',
    shape: inventoryShapes.paginated,
    same: (a: { data: { id: string }[]; meta: unknown }) => [dataIds(a), a.meta],
  },
  { path: '/api/v1/shop/inventory', shape: inventoryShapes.list, same: ids },
  { path: '/api/v1/shop/inventory/inv-dal', shape: inventoryShapes.item, same: (a: { item: unknown }) => a.item },
  { path: '/api/v1/shop/inventory/lookup?barcode=rice5kg', shape: inventoryShapes.list.element, same: (row: { id: string }) => row.id },
  { path: '/api/v1/shop/inventory/lookup?barcode=AB8901000000042', shape: inventoryShapes.list.element, same: (row: { id: string }) => row.id },
  { path: '/api/v1/shop/picker/products', shape: pickerShapes.products, same: (page: unknown) => page },
  { path: '/api/v1/shop/picker/products?q=rice%20basmati&limit=0', shape: pickerShapes.products, same: pageIds },
  { path: '/api/v1/shop/picker/products/prod-rice/variants', shape: pickerShapes.productVariants, same: (rows: unknown) => rows },
  { path: '/api/v1/shop/picker/variants/inv-rice-1', shape: pickerShapes.variant, same: (a: { productId: unknown }) => a.productId },
  { path: '/api/v1/shop/categories', shape: categoriesShape, same: (a: unknown) => a },
  {
    path: '/api/v1/shop/products',
    shape: catalogProductsShape,
    same: (products: z.infer<typeof catalogProductsShape>) =>
      products.map(({ key, id, name, itemKind, discountKind, discountValue, gstRatePercent, categoryKey, subCategoryKey, totalQuantity, lowStockCount, variants }) => ({
        key,
        id,
        name,
        itemKind,
        discountKind,
        discountValue,
        gstRatePercent,
        categoryKey,
        subCategoryKey,
        totalQuantity,
        lowStockCount,
        variants: variants.map((variant) => [variant.id, variant.sellPaise]),
      })),
  },
  { path: `/api/v1/shop/staff-upi?resolve=1&branchId=${sample.mainBranchId}`, shape: staffUpiShape, same: (a: unknown) => a },
  { path: '/api/v1/shop/engagement/membership/program', shape: membershipProgramShape, same: (a: unknown) => a },
  { path: `/api/v1/shop/engagement/membership/preview?customerId=cust-kiran&items=${PREVIEW_ITEMS}`, shape: membershipPreviewShape, same: (a: unknown) => a },
  { path: `/api/v1/shop/engagement/membership/preview?customerId=cust-asha&items=${PREVIEW_ITEMS}`, shape: membershipPreviewShape, same: (a: unknown) => a },
  { path: '/api/v1/shop/engagement/membership/customers/cust-kiran', shape: customerMembershipShape, same: (a: unknown) => a },
  { path: '/api/v1/shop/engagement/membership/customers/cust-asha', shape: customerMembershipShape, same: (a: unknown) => a },
  {
    path: '/api/v1/shop/customers/cust-kiran/engagement',
    shape: engagementShape,
    same: (a: z.infer<typeof engagementShape>) => a.membership,
  },
  { path: '/api/v1/shop/customers/cust-asha/engagement', shape: engagementShape, same: (a: unknown) => a },
  { path: '/api/v1/shop/engagement/loyalty/customers/cust-asha/ledger', shape: customerShapes.loyaltyLedger },
  { path: '/api/v1/shop/customers/lookup?phone=09123456789', shape: customerShapes.lookupByPhone, same: (a: unknown) => a },
  { path: '/api/v1/shop/customers/lookup?phone=%2B91%2098765-43210', shape: customerShapes.lookupByPhone, same: (a: unknown) => a },
  { path: '/api/v1/shop/customers/lookup?phone=12345', shape: customerShapes.lookupByPhone, same: (a: unknown) => a },
  { path: '/api/v1/shop/customers/lookup?membershipNumber=p-kiran001', shape: customerShapes.lookupByMembership, same: (a: unknown) => a },
  { path: '/api/v1/shop/customers/cust-ravi', shape: customerShapes.detail, same: (a: unknown) => a },
  { path: '/api/v1/shop/customers?sort=amount', shape: customerShapes.page, same: (a: unknown) => a },
  { path: '/api/v1/shop/customers?membership=members', shape: customerShapes.page, same: pageIds },
  { path: '/api/v1/shop/customers?q=%2B91%2091234%2056789', shape: customerShapes.page, same: pageIds },
  { path: '/api/v1/shop/customers?sort=name&sortDir=asc&limit=2', shape: customerShapes.page, same: pageIds },
  {
    path: '/api/v1/shop/returns/returnable/sale-1',
    shape: returnableLinesShape,
    same: (lines: z.infer<typeof returnableLinesShape>) =>
      lines.map(({ lineKey, returnedQty, remainingQty, unitPriceRupees, lineTotalRupees }) => ({
        lineKey,
        returnedQty,
        remainingQty,
        unitPriceRupees,
        lineTotalRupees,
      })),
  },
  { path: '/api/v1/shop/returns/returnable/sale-3', shape: returnableLinesShape, retail: true, same: (lines: { remainingQty: number }[]) => lines.map((line) => line.remainingQty) },
  { path: '/api/v1/shop/returns', shape: cursorPageOf(returnRowShape), same: pageIds },
  { path: '/api/v1/shop/returns?shopSaleId=sale-2', shape: cursorPageOf(returnRowShape), same: pageIds },
  {
    path: '/api/v1/shop/returns/ret-1',
    shape: returnReceiptShape,
    same: (r: z.infer<typeof returnReceiptShape>) => ({ number: r.returnNumber, refund: r.refundAmountPaise, sale: r.shopSale, lines: r.lines }),
  },
  { path: '/api/v1/shop/billing-staff', shape: staffShapes.billing, same: (a: unknown) => a },
  {
    path: '/api/v1/staff?status=ACTIVE',
    shape: staffShapes.list,
    same: (rows: z.infer<typeof staffShapes.list>) => rows.map(({ id, name, roleTitle, wagePaise, attendanceBarcode }) => ({ id, name, roleTitle, wagePaise, attendanceBarcode })),
  },
  { path: '/api/v1/staff?q=meena', shape: staffShapes.list, same: ids },
  { path: '/api/v1/staff/attendance?date=2026-12-14', shape: staffShapes.attendanceDay, same: ids },
  {
    path: '/api/v1/staff/attendance?board=1&date=2026-12-14',
    shape: staffShapes.board,
    same: (rows: z.infer<typeof staffShapes.board>) => rows.map((row) => [row.staff.id, row.sessionStatus, row.durationLabel]),
  },
  // The role beside each name is the cloud's to know (it holds the members); the device says "Shop".
  {
    path: '/api/v1/shop/activity?limit=4',
    shape: activityShapes.page,
    same: (page: { items: Json[]; hasMore: boolean }) => ({ ...page, items: page.items.map((entry) => ({ ...entry, userRole: undefined })) }),
  },
  { path: '/api/v1/shop/activity?module=returns', shape: activityShapes.page, same: pageIds },
  { path: '/api/v1/shop/activity?userId=Priya%20Verma', shape: activityShapes.page, same: pageIds },
  { path: '/api/v1/shop/activity?actors=1', shape: activityShapes.actors, same: (a: unknown) => a },
  { path: '/api/v1/shop/activity/local-purchase-pur-1', shape: activityShapes.detail, same: (a: unknown) => a },
  { path: '/api/v1/shop/purchases', shape: cursorPageOf(purchaseRowShape), same: (page: { items: Json[] }) => page.items.map(({ id, totalPaise, paymentStatus }) => ({ id, totalPaise, paymentStatus })) },
  { path: '/api/v1/shop/purchases?paymentStatus=PAID', shape: cursorPageOf(purchaseRowShape), same: pageIds },
  { path: '/api/v1/shop/purchases/pur-1', shape: purchaseDetailShape, same: (row: Json) => row },
  { path: '/api/v1/sync/status', shape: syncStatusShape },
  { path: '/api/v1/books/status', shape: booksStatusShape },
];

/** Refusals both sides give with the same words (the cloud as its error message). */
export const REFUSAL_CASES: readonly { path: string; text: string }[] = [
  { path: '/api/v1/shop/sales/sale-3', text: 'Invoice not found' },
  { path: '/api/v1/shop/tax-invoices/sale-3', text: 'Invoice not found' },
  { path: '/api/v1/shop/sales/missing', text: 'Invoice not found' },
  { path: '/api/v1/shop/sales/lookup?bill=RTL%2F26-27%2F0001', text: 'No invoice found for this bill number' },
  { path: '/api/v1/shop/inventory/lookup?barcode=nothing', text: 'No product for this barcode' },
  { path: '/api/v1/shop/inventory/inv-soap', text: 'Inventory item not found' },
  { path: '/api/v1/shop/picker/variants/none', text: 'Variant not found' },
  { path: '/api/v1/shop/customers/nobody', text: 'Customer not found' },
  { path: '/api/v1/shop/returns/returnable/none', text: 'Invoice not found' },
  { path: '/api/v1/shop/returns/returnable/sale-3', text: 'Invoice not found' },
  { path: '/api/v1/shop/returns/none', text: 'Return receipt not found' },
  { path: '/api/v1/shop/returns/ret-1/lines', text: 'Return not found' },
  { path: '/api/v1/shop/purchases/none', text: 'Purchase not found' },
  { path: '/api/v1/shop/engagement/membership/preview', text: 'customerId is required' },
  { path: '/api/v1/shop/activity/none', text: 'Activity not found' },
];

export interface WriteCase {
  name: string;
  method: 'POST' | 'PATCH';
  path: string;
  body: Json;
  shape: z.ZodTypeAny;
}

/** The local-first writes, in an order that works on one set of records. */
export const WRITE_CASES: readonly WriteCase[] = [
  {
    name: 'a bill',
    method: 'POST',
    path: '/api/v1/shop/sales',
    body: {
      clientId: '0b8f6f0e-2a77-4c55-9a55-5c4f6a3d0001',
      customerPhone: '+91 98765 43210',
      customerName: 'Asha Gupta',
      paymentMethod: 'UPI',
      totalRupees: 280,
      items: [{ name: 'Basmati rice', size: '1 kg', qty: 2, priceRupees: 140, inventoryItemId: 'inv-rice-1' }],
    },
    shape: writeShapes.sale,
  },
  {
    name: 'a retail bill',
    method: 'POST',
    path: '/api/v1/shop/retail-invoices',
    body: { totalRupees: 40, items: [{ name: 'Carry bag', qty: 1, priceRupees: 40 }] },
    shape: writeShapes.sale,
  },
  {
    name: 'a return',
    method: 'POST',
    path: '/api/v1/shop/returns',
    body: {
      shopSaleId: 'sale-2',
      reason: 'Wrong item',
      lines: [{ lineKey: 'inv:inv-dal:165', inventoryItemId: 'inv-dal', productName: 'Toor dal', returnQty: 1 }],
    },
    shape: writeShapes.return,
  },
  { name: 'a stock count', method: 'PATCH', path: '/api/v1/shop/inventory/inv-oil', body: { quantity: 18 }, shape: writeShapes.stockCount },
  { name: 'a customer', method: 'POST', path: '/api/v1/shop/customers', body: { name: 'Sunita Devi', phone: '9811122233' }, shape: writeShapes.recorded },
  { name: 'a customer edit', method: 'PATCH', path: '/api/v1/shop/customers/cust-ravi', body: { name: 'Ravi K. Mehta' }, shape: writeShapes.customer },
  {
    name: 'a purchase',
    method: 'POST',
    path: '/api/v1/shop/purchases',
    body: {
      intent: 'post',
      supplierId: 'sup-agro',
      idempotencyKey: 'purchase-1765000000000-abcd1234',
      lines: [{ inventoryItemId: 'inv-dal', productName: 'Toor dal 1 kg', quantity: 5, rateRupees: 120, gstRatePercent: 5, taxInclusive: false, resolveAction: 'link_existing' }],
      taxRupees: 30,
      paymentIntent: 'credit',
    },
    shape: writeShapes.purchase,
  },
  { name: 'an expense', method: 'POST', path: '/api/v1/shop/expenses', body: { categoryId: 'expcat-miscellaneous-fdc8fff4', title: 'Tea', amountRupees: 120 }, shape: writeShapes.recorded },
  { name: 'an udhaar payment', method: 'POST', path: '/api/v1/shop/udhaar/payments', body: { creditId: 'demo-credit-ramesh-kumar', amountRupees: 500 }, shape: writeShapes.recorded },
  { name: 'an attendance check-in', method: 'POST', path: '/api/v1/staff/attendance/scan', body: { barcode: 'sa-priya01' }, shape: writeShapes.scan },
  { name: 'a checkout to confirm', method: 'POST', path: '/api/v1/staff/attendance/scan', body: { barcode: 'SA-PRIYA01' }, shape: writeShapes.scan },
  {
    name: 'a confirmed checkout',
    method: 'POST',
    path: '/api/v1/staff/attendance/scan',
    body: { barcode: 'SA-PRIYA01', confirmCheckout: true },
    shape: writeShapes.scan,
  },
];

/** The membership programme, switched on for the membership writes. */
export const MEMBERSHIP_SETTINGS = { engagement: { membership: { enabled: true, yearlyName: 'Gold card' } } };

export const MEMBERSHIP_CASES: readonly WriteCase[] = [
  {
    name: 'a membership enrolment',
    method: 'POST',
    path: '/api/v1/shop/engagement/membership/enroll',
    body: { customerId: 'cust-asha', type: 'YEARLY', feeRupees: 499 },
    shape: writeShapes.membership,
  },
  {
    name: 'a membership renewal',
    method: 'POST',
    path: '/api/v1/shop/engagement/membership/mem-kiran/renew',
    body: { feeRupees: 399 },
    shape: writeShapes.membership,
  },
];
