import { forwardRef } from 'react';
import { formatINR } from '@/foundation/format';
import { procurementDateText } from './procurementRules';
import type { GoodsReceipt } from './procurementTypes';

const cell = 'border-b border-black/40 px-1 py-1 align-top';

/** The goods receipt note as printed: shop, number, date, order, supplier, lines and notes. */
export const GrnPrint = forwardRef<HTMLDivElement, { receipt: GoodsReceipt; organizationName: string }>(function GrnPrint({ receipt, organizationName }, ref) {
  return (
    <div ref={ref} className="kx-procurement-print bg-white p-6 text-sm text-black" data-testid="grn-print">
      <h1 className="text-xl font-bold">Goods Receipt Note</h1>
      <p className="font-semibold">{organizationName}</p>
      <p className="mt-1 font-semibold">{receipt.receiptNumber}</p>
      <p>{`Received: ${procurementDateText(receipt.receiptDate)}`}</p>
      {receipt.purchaseOrder ? <p>{`PO: ${receipt.purchaseOrder.orderNumber}`}</p> : null}
      <div className="mt-3">
        <p className="font-semibold">Supplier</p>
        <p>{receipt.supplier.name}</p>
      </div>
      <table className="mt-3 w-full border-collapse">
        <thead>
          <tr className="text-left">
            <th className={cell}>Item</th>
            <th className={`${cell} text-right`}>Received</th>
            <th className={`${cell} text-right`}>Damaged</th>
            <th className={`${cell} text-right`}>Rate</th>
          </tr>
        </thead>
        <tbody>
          {receipt.lines.map((line, index) => (
            <tr key={`${line.productName}-${index}`}>
              <td className={cell}>{line.productName}{line.hsnSac ? <span className="block text-xs">{`HSN ${line.hsnSac}`}</span> : null}</td>
              <td className={`${cell} text-right tabular-nums`}>{line.qtyReceived}</td>
              <td className={`${cell} text-right tabular-nums`}>{line.qtyDamaged ?? 0}</td>
              <td className={`${cell} text-right tabular-nums`}>{formatINR(line.ratePaise)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {receipt.notes ? <p className="mt-3 whitespace-pre-wrap">{`Notes: ${receipt.notes}`}</p> : null}
    </div>
  );
});
