import { describe, expect, it } from 'vitest';
import { decodeCardForms } from './decodeLabels.testkit';
import { buildCardDocument, buildTestCardDocument, fargoDocumentToBytes } from './cardDocument';
import { staffBadgePdfFileName, staffInitials, buildStaffBadgeHtml } from './staffBadge';

const ravi = { staffName: 'Ravi "RK" Kumar', roleTitle: ' Cashier ', phone: ' 9876543210 ', email: 'ravi@example.com', barcode: 'STAFF-001', orgName: 'Sharma Stores' };

describe('the card-printer form', () => {
  it('prints the badge defaults (no e-mail) with quotes removed from every value', () => {
    const bytes = fargoDocumentToBytes(buildCardDocument(ravi));
    const text = new TextDecoder().decode(bytes);
    expect(text.startsWith('~CREATE\r\nFORM\r\n')).toBe(true);
    expect(text.endsWith('PRINT\r\n')).toBe(true);
    expect(decodeCardForms(bytes)).toEqual([
      {
        texts: [
          { x: 40, y: 40, text: 'Sharma Stores' },
          { x: 40, y: 76, text: 'Ravi RK Kumar' },
          { x: 40, y: 112, text: 'Cashier' },
          { x: 40, y: 144, text: '9876543210' },
        ],
        barcode: { x: 40, y: 192, value: 'STAFF-001' },
      },
    ]);
  });

  it.each([
    [75, 50],
    [0, 1],
    [3, 3],
  ])('asked for %s copies prints %s forms', (copies, expected) => {
    expect(decodeCardForms(fargoDocumentToBytes(buildCardDocument({ ...ravi, copies })))).toHaveLength(expected);
  });

  it('honours the field switches, e-mail included', () => {
    const card = buildCardDocument({ ...ravi, fields: { showOrgName: false, showPhone: false, showEmail: true } });
    expect(decodeCardForms(fargoDocumentToBytes(card))[0]!.texts.map((t) => t.text)).toEqual(['Ravi RK Kumar', 'Cashier', 'ravi@example.com']);
  });

  it('builds the printer test badge', () => {
    const [form] = decodeCardForms(fargoDocumentToBytes(buildTestCardDocument('Sharma Stores')));
    expect(form!.texts.map((t) => t.text)).toEqual(['Sharma Stores', 'Test Staff', 'Cashier']);
    expect(form!.barcode?.value).toBe('STAFF-TEST-001');
  });
});

describe('staff badges for the browser', () => {
  it.each([
    ['', '?'],
    ['Ravi', 'RA'],
    ['Ravi Kumar Sharma', 'RS'],
  ])('initials of %j are %j', (name, expected) => {
    expect(staffInitials(name)).toBe(expected);
  });

  it('escapes the text and the photo address and names the PDF after one member', () => {
    const html = buildStaffBadgeHtml([buildCardDocument({ ...ravi, imageUrl: 'x" onerror="alert(1)' })]);
    expect(html).toContain('<title>Staff ID badges</title>');
    expect(html).not.toContain('onerror="alert(1)"');
    expect(html).toContain('Ravi &quot;RK&quot; Kumar');
    expect(staffBadgePdfFileName([buildCardDocument({ staffName: 'Ravi Kumar' })])).toBe('ravi-kumar-attendance-barcode.pdf');
    expect(staffBadgePdfFileName([])).toBe('staff-attendance-barcodes.pdf');
  });
});
