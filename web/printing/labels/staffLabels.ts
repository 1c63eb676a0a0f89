/** Attendance labels for a list of staff, on the label printer. */
import { DEFAULT_FULL_BARCODE_LABEL_FIELDS } from '@/inventory/labels/labelFieldDefaults';
import { buildLabelDocument } from './labelDocument';
import { renderTsplBatch } from './tspl';
import { renderZplBatch, zplToBytes } from './zpl';

export interface StaffLabelInput {
  name?: string | null;
  barcode?: string | null;
  roleTitle?: string | null;
  phone?: string | null;
}

export function buildStaffLabelBytes(language: string, staffLabels: readonly StaffLabelInput[], orgName: string | null | undefined): Uint8Array {
  const docs = staffLabels.map((member) => {
    const description = [member.roleTitle, member.phone].map((part) => (part ?? '').trim()).filter(Boolean).join(' \u00b7 ');
    return buildLabelDocument({
      size: 'full',
      copies: 1,
      data: {
        name: member.name ?? null,
        barcode: member.barcode ?? null,
        description: description || null,
        branding: { shopName: orgName ?? null, brandName: orgName ?? null },
        fields: DEFAULT_FULL_BARCODE_LABEL_FIELDS,
      },
    });
  });
  return zplToBytes(language.toUpperCase() === 'ZPL' ? renderZplBatch(docs) : renderTsplBatch(docs));
}
