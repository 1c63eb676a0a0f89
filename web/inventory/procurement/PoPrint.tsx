import { forwardRef } from 'react';
import { formatINR } from '@/foundation/format';
import { procurementDateText, procurementStatusText } from './procurementRules';
import type { PurchaseOrder } from './procurementTypes';

const cell = 'border-b border-black/40 px-1 py-1 align-top';

/** The purchase order as printed: shop, number, dates, supplier, lines, totals and notes. */
export const PoPrint = forwardRef<HTMLDivElement, { order: PurchaseOrder; organizationName: string }>(function PoPrint({ order, organizationName }, ref) {
  return (
    <div ref={ref} className="kx-procurement-print bg-white p-6 text-sm text-black" data-testid="po-print">
      <h1 className="text-xl font-bold">Purchase Order</h1>
      <p className="font-semibold">{organizationName}</p>
      <p className="mt-1 font-semibold">{order.orderNumber}</p>
      <p>{`Date: ${procurementDateText(order.orderDate)}`}{order.expectedDate ? ` · Expected: ${procurementDateText(order.expectedDate)}` : ''}</p>
      <p>{`Status: ${procurementStatusText(order.status)}`}</p>
      <div className="mt-3">
        <p className="font-semibold">Supplier</p>
        <p>{order.supplier.name}</p>
        {order.supplier.phone ? <p>{order.supplier.phone}</p> : null}
      </div>
      <table className="mt-3 w-full border-collapse">
        <thead>
          <tr className="text-left">
            <th className={cell}>Item</th>
            <th className={`${cell} text-right`}>Qty</th>
            <th className={`${cell} text-right`}>Rate</th>
            <th className={`${cell} text-right`}>Amount</th>
          </tr>
        </thead>
        <tbody>
          {order.lines.map((line, index) => (
            <tr key={`${line.productName}-${index}`}>
              <td className={cell}>{line.productName}{line.hsnSac ? <span className="block text-xs">{`HSN ${line.hsnSac}`}</span> : null}</td>
              <td className={`${cell} text-right tabular-nums`}>{line.qtyOrdered}</td>
              <td className={`${cell} text-right tabular-nums`}>{formatINR(line.ratePaise)}</td>
              <td className={`${cell} text-right tabular-nums`}>{formatINR(line.taxablePaise)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="mt-3 ml-auto w-64 space-y-0.5 text-right tabular-nums">
        <p>{`Subtotal: ${formatINR(order.subtotalPaise)}`}</p>
        <p>{`Tax: ${formatINR(order.taxPaise)}`}</p>
        <p className="font-semibold">{`Total: ${formatINR(order.totalPaise)}`}</p>
      </div>
      {order.notes ? <p className="mt-3 whitespace-pre-wrap">{`Notes: ${order.notes}`}</p> : null}
    </div>
  );
});
