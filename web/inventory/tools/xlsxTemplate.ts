/** The import template as an Excel workbook; the spreadsheet library loads only when asked for. */
import { saveBlobFile, sampleRowsForSectors, templateHeadersForSectors } from '../importexport/csvImport';

export const XLSX_TEMPLATE_FILE_NAME = 'inventory-import-template.xlsx';

export async function buildXlsxTemplate(sectors: readonly string[]): Promise<Blob> {
  const { default: ExcelJS } = await import('exceljs');
  const workbook = new ExcelJS.Workbook();
  workbook.creator = 'Kalvendrix';
  const sheet = workbook.addWorksheet('Products', { views: [{ state: 'frozen', ySplit: 1 }] });
  const headers = templateHeadersForSectors(sectors);
  sheet.columns = headers.map((header) => ({ header, key: header, width: Math.min(32, Math.max(10, header.length + 2)) }));
  sheet.getRow(1).font = { bold: true };
  for (const row of sampleRowsForSectors(sectors)) sheet.addRow(row);
  const buffer = await workbook.xlsx.writeBuffer();
  return new Blob([buffer], { type: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet' });
}

export async function downloadXlsxTemplate(sectors: readonly string[]): Promise<void> {
  saveBlobFile(await buildXlsxTemplate(sectors), XLSX_TEMPLATE_FILE_NAME);
}
