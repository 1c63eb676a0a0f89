/**
 * The answer shapes of the shop calls that the device answers offline and the cloud online.
 * Both sides are checked against these one schemas, so a page reading an answer never learns
 * which of the two gave it. Members the pages do not read may be added by either side.
 */
import { z } from 'zod';
import { booksStatusSchema } from '@/books/booksStatus';

const id = z.string().min(1);
const text = z.string();
const nullableText = z.string().nullable();
/** Whole paise as decimal text. */
const paiseText = z.string().regex(/^-?\d+$/, 'whole paise as text');
const isoTime = z.string().refine((value) => !Number.isNaN(Date.parse(value)), 'an ISO time');
const count = z.number().int().nonnegative();
/** How a stock row's variant is described wherever a line names one. */
const variantText = {
  size: nullableText,
  color: nullableText,
  variantLabel: nullableText,
  sku: nullableText,
  barcode: nullableText,
  unit: nullableText,
};

export const cursorPageOf = <T extends z.ZodTypeAny>(item: T) =>
  z.object({ items: z.array(item), nextCursor: nullableText, hasMore: z.boolean() });

export const saleListRowShape = z.object({
  id,
  billNumber: text,
  invoiceKind: z.enum(['TAX', 'RETAIL']),
  customerName: nullableText,
  customerPhone: nullableText,
  customerId: nullableText,
  totalPaise: paiseText,
  paymentMethod: z.enum(['CASH', 'UPI', 'CARD', 'BANK', 'CREDIT']),
  createdAt: isoTime,
  salesBoyName: nullableText,
  _pendingSync: z.boolean(),
  isExchangeBill: z.boolean(),
});

const saleLine = z.object({ name: text, qty: z.number() }).passthrough();

export const saleDetailShape = z
  .object({ id, billNumber: text, items: z.array(saleLine), itemsJson: z.array(saleLine) })
  .passthrough();

export const saleLookupShape = z.object({
  id,
  billNumber: nullableText,
  customerName: nullableText,
  customerPhone: nullableText,
  customerGstin: nullableText,
  customerId: nullableText,
  staffId: nullableText,
  status: z.literal('COMPLETED'),
});

/** The latest retail bill a returned item's barcode can still go back on. */
export const saleByBarcodeShape = z.object({
  id,
  billNumber: nullableText,
  customerName: nullableText,
  customerPhone: nullableText,
  customerId: nullableText,
  invoiceKind: z.literal('RETAIL'),
  status: z.literal('COMPLETED'),
});

export const cashierSummaryShape = z.object({
  period: z.enum(['today', '7d', '15d', '30d']),
  periodLabel: z.string(),
  billCount: z.number().int().nonnegative(),
  itemQty: z.number().nonnegative(),
  totalPaise: z.string(),
  cashPaise: z.string(),
  upiPaise: z.string(),
  cardPaise: z.string(),
  otherPaise: z.string(),
});

export const saleStaffShape = z.object({
  history: z.array(
    z.object({ id, action: z.string(), staffName: nullableText, createdAt: z.string(), changedByName: nullableText, reason: nullableText }),
  ),
  salesBoyName: nullableText,
  staffId: nullableText,
  staffReassignWindowHours: z.number().int().positive(),
});

export const dashboardShape = z.object({
  period: z.enum(['today', 'week', 'month', 'date', 'range']),
  salesPaise: paiseText,
  invoiceCount: count,
  paymentSplit: z.record(count),
  recentInvoices: z.array(saleListRowShape).max(10),
  profitPaise: paiseText,
  netProfitPaise: paiseText,
  lowStockCount: count,
  stockValueRupees: z.number().int(),
  salesByStaff: z.array(z.unknown()),
  outstandingCreditPaise: paiseText,
  recentReturnsCount: count,
  expenseTotalPaise: paiseText,
  totalCustomers: count,
});

/** A stock row as stored: the pages read it with their own tolerant reader. */
export const stockRowShape = z
  .object({
    id,
    name: text.optional(),
    quantity: z.number().optional(),
    sellPaise: z.union([paiseText, z.number(), z.null()]).optional(),
    barcode: nullableText.optional(),
    branchId: nullableText.optional(),
  })
  .passthrough();

const dataPage = z.object({ data: z.array(stockRowShape), meta: z.object({ nextCursor: nullableText, hasMore: z.boolean() }) });

export const inventoryShapes = {
  search: dataPage,
  paginated: dataPage,
  billing: z.object({ data: z.array(stockRowShape), meta: z.object({ totalCount: count, searchMode: z.literal(false) }) }),
  list: z.array(stockRowShape),
  item: z.object({
    item: z.object({
      id,
      name: nullableText,
      description: nullableText,
      size: nullableText,
      barcode: nullableText,
      unit: text,
      sellPaise: paiseText.nullable(),
      costPaise: paiseText.nullable(),
      costCodeLetter: nullableText,
    }),
    branding: z.object({ shopName: text, brandName: text, logoUrl: nullableText }),
  }),
};

export const pickerShapes = {
  variant: z.object({ productId: nullableText, variant: stockRowShape }),
  products: cursorPageOf(
    z.object({ id, name: text, brand: z.null(), variantCount: z.number().int().positive(), hasVariants: z.boolean() }),
  ),
  productVariants: z.array(
    z.object({
      id,
      name: nullableText,
      ...variantText,
      quantity: z.number().nullable(),
      reorderLevel: z.number().nullable(),
      sellPaise: paiseText.nullable(),
      costPaise: paiseText.nullable(),
      description: nullableText,
      product: z.object({ id, name: nullableText, brand: nullableText }),
    }),
  ),
};

/** The catalogue's products: their pricing defaults and grouping for the counter, their stock rows for the stock list. */
export const catalogProductsShape = z.array(
  z.object({
    key: id,
    id: id.nullable(),
    name: text,
    itemKind: text,
    discountKind: nullableText,
    discountValue: z.number().nullable(),
    gstRatePercent: z.number().nullable(),
    categoryKey: nullableText,
    subCategoryKey: nullableText,
    unit: text,
    isLegacy: z.boolean(),
    totalQuantity: z.number(),
    lowStockCount: count,
    variants: z.array(stockRowShape),
  }),
);

/** The checkout's payment QR account, or null when none is known. */
export const staffUpiShape = z
  .object({
    id,
    vpa: text,
    payeeName: nullableText,
    label: nullableText,
    source: text,
    defaultShowUpiQrOnInvoice: z.boolean(),
    upiQrLabel: text,
    options: z.array(z.unknown()),
  })
  .nullable();

const keyLabel = z.object({ key: text, label: text });
export const categoriesShape = z.object({ categories: z.array(keyLabel.extend({ subcategories: z.array(keyLabel) })) });

export const membershipProgramShape = z.object({
  enabled: z.boolean(),
  enrollFeeRupees: z.number().optional(),
  renewFeeRupees: z.number().optional(),
});

export const membershipPreviewShape = z.object({
  membershipDiscountRupees: z.number().nonnegative(),
  lineDiscountRupees: z.array(z.number().nonnegative()),
});

export const customerMembershipShape = z
  .object({
    id,
    customerId: id,
    membershipNumber: nullableText,
    cardNumber: nullableText,
    type: nullableText,
    status: z.enum(['ACTIVE', 'EXPIRED', 'SUSPENDED', 'CANCELLED']),
    expiresAt: nullableText,
  })
  .nullable();

export const engagementShape = z.object({
  membership: z
    .object({
      status: text,
      membershipId: nullableText,
      membershipNumber: nullableText,
      type: nullableText,
      expiresAt: nullableText,
      isLifetime: z.boolean(),
    })
    .passthrough(),
  loyalty: z.object({ enabled: z.boolean() }).passthrough(),
  wallet: z.object({ enabled: z.boolean() }).passthrough(),
  giftCards: z.array(z.unknown()),
});

const customerBrief = z.object({ id, name: text, phone: nullableText, gstin: nullableText });
export const customerShapes = {
  lookupByPhone: customerBrief.extend({ lastBillingAddress: nullableText }).nullable(),
  lookupByMembership: customerBrief.nullable(),
  detail: customerBrief.extend({ lastSaleAt: isoTime.nullable(), _count: z.object({ sales: count }) }),
  page: cursorPageOf(
    customerBrief.extend({
      lastSaleAt: isoTime.nullable(),
      totalSpendPaise: paiseText,
      _count: z.object({ sales: count }),
      activeMembership: z
        .object({ id, type: text, membershipNumber: text, cardNumber: nullableText, expiresAt: nullableText })
        .nullable(),
    }),
  ),
  loyaltyLedger: z.array(z.unknown()).length(0),
};

export const returnableLinesShape = z.array(
  z.object({
    lineKey: text,
    inventoryItemId: nullableText,
    productId: nullableText,
    productName: text,
    displayName: text,
    variantSubtitle: nullableText,
    ...variantText,
    originalQty: z.number().positive(),
    returnedQty: z.number().nonnegative(),
    remainingQty: z.number().nonnegative(),
    unitPriceRupees: z.number().nonnegative(),
    listUnitPriceRupees: z.number().nonnegative(),
    lineTotalRupees: z.number().nonnegative(),
  }),
);

const returnLine = z.object({
  id,
  productName: text,
  size: nullableText,
  variantLabel: nullableText,
  returnQty: z.number().nonnegative(),
  isExchangeIn: z.boolean(),
});

export const returnRowShape = z.object({
  id,
  returnNumber: text,
  type: z.enum(['RETURN', 'EXCHANGE']),
  returnValuePaise: paiseText,
  exchangeValuePaise: paiseText,
  additionalPaidPaise: paiseText,
  refundAmountPaise: paiseText,
  refundMethod: text,
  reason: text,
  notes: nullableText,
  customerName: nullableText,
  staffName: nullableText,
  createdAt: isoTime.nullable(),
  shopSale: z.object({ id, billNumber: nullableText, customerName: nullableText }).passthrough().nullable(),
  lines: z.array(returnLine),
  createdBy: z.object({ name: text }).passthrough(),
  staff: z.unknown(),
  _pendingSync: z.boolean(),
});

export const returnReceiptShape = returnRowShape.extend({
  customerPhone: nullableText,
  lines: z.array(
    returnLine.extend({
      sku: nullableText,
      barcode: nullableText,
      unitLabel: nullableText,
      originalQty: z.number().nullable(),
      unitPricePaise: paiseText,
      lineRefundPaise: paiseText,
    }),
  ),
  shopSale: z.object({ id, billNumber: nullableText, customerName: nullableText, totalPaise: paiseText.nullable(), createdAt: isoTime.nullable() }),
  organization: z.object({ name: text }),
  exchangeSale: z.unknown(),
});

export const staffRowShape = z.object({
  id,
  userId: nullableText,
  name: text,
  phone: nullableText,
  email: nullableText,
  roleKey: nullableText,
  roleTitle: text,
  wagePaise: paiseText.nullable(),
  wagePeriod: nullableText,
  paymentFrequency: nullableText,
  overtimeRatePaise: paiseText.nullable(),
  commissionType: text,
  commissionPercent: z.number().nullable(),
  commissionAmountPaise: paiseText.nullable(),
  attendanceBarcode: nullableText,
  status: z.enum(['ACTIVE', 'LEFT']),
  joinedAt: z.unknown(),
  notes: nullableText,
});

export const staffShapes = {
  list: z.array(staffRowShape),
  billing: z.array(z.object({ id, name: text, roleTitle: text })),
  attendanceDay: z.array(z.object({ staffId: id, date: text }).passthrough()),
  board: z.array(
    z.object({
      staff: staffRowShape,
      attendance: z.object({ staffId: id, date: text }).passthrough().nullable(),
      sessionStatus: z.enum(['OPEN', 'COMPLETED', 'ABSENT']),
      checkInLabel: text,
      checkOutLabel: text,
      durationLabel: text,
      date: z.string().regex(/^\d{4}-\d{2}-\d{2}$/),
    }),
  ),
};

const activityEntry = z.object({
  id,
  userName: text,
  userRole: text,
  action: text,
  module: text,
  description: text,
  entityType: text,
  entityId: text,
  createdAt: isoTime.nullable(),
});

export const activityShapes = {
  page: cursorPageOf(activityEntry),
  actors: z.array(z.object({ id: text, name: text })),
  detail: z.object({
    id,
    description: text,
    actor: z.object({ id: text, name: text, role: text }),
    createdAt: isoTime.nullable(),
    details: z.array(z.object({ label: text, value: text })).length(2),
    corrupt: z.literal(false),
    entityType: text,
    entityId: text,
  }),
};

export const purchaseRowShape = z.object({
  id,
  purchaseNumber: nullableText,
  purchaseDate: isoTime,
  billNumber: nullableText,
  totalPaise: paiseText,
  paymentStatus: z.enum(['PAID', 'PARTIAL', 'UNPAID']),
  status: z.enum(['DRAFT', 'ACTIVE', 'CANCELLED']),
  supplier: z.object({ id: nullableText, name: text }),
  createdBy: z.object({ name: text }),
  _count: z.object({ items: count }),
  _pendingSync: z.boolean(),
});

const purchaseItemShape = z.object({
  id,
  inventoryItemId: nullableText,
  productName: text,
  hsnSac: nullableText,
  quantity: z.number().positive(),
  ratePaise: paiseText,
  gstRatePercent: z.number().nullable(),
  lineTotalPaise: paiseText,
  taxPaise: paiseText,
  sellPricePaise: paiseText.nullable(),
  lineSize: nullableText,
  costCodeLetter: nullableText,
  resolveAction: nullableText,
  resolvedProductId: nullableText,
  taxInclusive: z.boolean(),
});

/** The whole purchase voucher (`ShopPurchase`), the same from the cloud and from the device. */
export const purchaseDetailShape = z.object({
  id,
  purchaseNumber: nullableText,
  status: z.enum(['DRAFT', 'ACTIVE', 'CANCELLED']),
  paymentStatus: z.enum(['PAID', 'PARTIAL', 'UNPAID']),
  booksPosted: z.boolean().nullable(),
  supplierId: nullableText,
  supplier: z.object({ id: nullableText, name: text, gstNumber: nullableText, address: nullableText, phone: nullableText }),
  purchaseDate: text,
  billNumber: nullableText,
  paymentTerms: nullableText,
  dueDate: nullableText,
  matchStatus: nullableText,
  purchaseOrder: z.object({ id, orderNumber: nullableText }).nullable(),
  goodsReceipt: z.object({ id, receiptNumber: nullableText }).nullable(),
  createdBy: z.object({ name: nullableText }).nullable(),
  items: z.array(purchaseItemShape),
  subtotalPaise: paiseText,
  discountPaise: paiseText,
  taxPaise: paiseText,
  extraChargesPaise: paiseText,
  totalPaise: paiseText,
  paidAmountPaise: paiseText,
  cgstPaise: paiseText,
  sgstPaise: paiseText,
  igstPaise: paiseText,
  supplyType: z.enum(['INTER', 'INTRA']),
  notes: nullableText,
  payments: z.array(z.object({ id, amountPaise: paiseText, paymentMethod: text }).passthrough()),
  branchId: nullableText,
  createdAt: nullableText,
  _pendingSync: z.boolean(),
});

export const syncStatusShape = z.object({
  pendingServerOutbox: count,
  lastAppliedAt: nullableText,
  storage: z.object({ usedBytes: z.number(), quotaBytes: z.number() }).passthrough().nullable(),
});

export { booksStatusSchema as booksStatusShape };

/** The answers of the writes the device records first. */
export const writeShapes = {
  sale: saleListRowShape.merge(z.object({ items: z.array(saleLine), itemsJson: z.array(saleLine) })).passthrough(),
  return: z
    .object({
      id,
      type: z.enum(['RETURN', 'EXCHANGE']),
      returnNumber: text,
      returnValuePaise: paiseText,
      exchangeValuePaise: paiseText,
      additionalPaidPaise: paiseText,
      refundAmountPaise: paiseText,
      lines: z.array(
        z.object({ id, returnQty: z.number(), unitPricePaise: paiseText, lineRefundPaise: paiseText, isExchangeIn: z.boolean() }).passthrough(),
      ),
      createdAt: isoTime,
    })
    .passthrough(),
  recorded: z.object({ id }).passthrough(),
  purchase: z.lazy(() => purchaseDetailShape),
  stockCount: z.object({ quantity: z.number() }),
  customer: z.object({ id, name: text }).passthrough(),
  membership: z.object({
    sale: z.object({ id, billNumber: text }),
    membership: z.object({ id, membershipNumber: text, type: z.enum(['YEARLY', 'LIFETIME']), status: z.literal('ACTIVE'), customerId: id }),
    membershipNumber: text,
    billNumber: text,
  }),
  scan: z.discriminatedUnion('action', [
    z.object({ action: z.literal('CHECKED_IN'), staffId: id, staffName: text, attendanceId: id, checkInAt: isoTime, eventId: id }),
    z.object({ action: z.literal('NEEDS_CHECKOUT_CONFIRM'), staffId: id, staffName: text, checkInAt: isoTime, checkInLabel: text }),
    z.object({
      action: z.literal('CHECKED_OUT'),
      staffId: id,
      staffName: text,
      attendanceId: id,
      checkInAt: isoTime,
      checkOutAt: isoTime,
      durationLabel: text,
      eventId: id,
    }),
  ]),
};
