// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import {
  DEFAULT_DIRECT_PRINTER_CONFIG,
  LOCAL_DIRECT_PRINTER_CONFIG_KEY,
  checkPrinterIp,
  isLabelPrinterConfigured,
  labelDirectPrintBlocked,
  labelPrintAllowsBrowserFallback,
  mergeDirectPrinterConfig,
  parseDirectPrinterConfig,
  persistDevicePrinterIds,
  persistLocalDirectPrinterConfig,
  printerRegistry,
  PRINTER_IP_MESSAGE,
  readDevicePrinterIds,
  readLocalDirectPrinterConfig,
  resolveDirectPrinterConfig,
  resolvePrintMode,
  resolveReceiptThermalPaper,
  shouldPrintLabelsViaBrowser,
} from '@/printing';

beforeEach(() => localStorage.clear());

describe('parseDirectPrinterConfig', () => {
  it('takes the default for every field outside its range', () => {
    const config = parseDirectPrinterConfig({ receipt: { mode: 'turbo', port: 70000 }, label: {} });
    expect(config.receipt).toEqual(DEFAULT_DIRECT_PRINTER_CONFIG.receipt);
    expect(config.receipt.mode).toBe('auto');
    expect(config.receipt.port).toBe(9100);
    expect(config.label.language).toBe('TSPL');
  });

  it.each([
    [9101.7, 9101],
    ['abc', 9100],
    [0, 9100],
    [65535, 65535],
  ])('port %s reads as %s', (port, expected) => {
    expect(parseDirectPrinterConfig({ receipt: { port }, label: { port } }).receipt.port).toBe(expected);
  });

  it('trims texts, keeps only known roll widths and reads the record inside shop settings', () => {
    const settings = {
      shop: {
        printers: {
          receipt: { printerName: '  POS-80 ', host: ' ', receiptPaperWidth: '60mm', autoCut: 'yes', openCashDrawer: true },
        },
      },
    };
    const config = parseDirectPrinterConfig(settings);
    expect(config.receipt.printerName).toBe('POS-80');
    expect(config.receipt).not.toHaveProperty('host');
    expect(config.receipt).not.toHaveProperty('receiptPaperWidth');
    expect(config.receipt.autoCut).toBe(true);
    expect(config.receipt.openCashDrawer).toBe(true);
    expect(config.label).toEqual(DEFAULT_DIRECT_PRINTER_CONFIG.label);
    expect(parseDirectPrinterConfig({ receipt: { receiptPaperWidth: '58mm' }, label: { language: 'ZPL' } })).toMatchObject({
      receipt: { receiptPaperWidth: '58mm' },
      label: { language: 'ZPL' },
    });
    expect(parseDirectPrinterConfig(null)).toEqual(DEFAULT_DIRECT_PRINTER_CONFIG);
  });

  it('overlays only the sides a change names', () => {
    const base = parseDirectPrinterConfig({ receipt: { host: '192.168.1.50', connection: 'network' }, label: { language: 'ZPL' } });
    const merged = mergeDirectPrinterConfig(base, { receipt: { port: 9101 } });
    expect(merged.receipt).toMatchObject({ host: '192.168.1.50', connection: 'network', port: 9101 });
    expect(merged.label.language).toBe('ZPL');
  });
});

describe('device printer records', () => {
  const orgSettings = { shop: { printers: { receipt: { connection: 'network', host: '192.168.1.50', printerName: 'Old' }, label: {} } } };

  it('uses a stored device record whole, so a host it lacks is not taken from the organisation', () => {
    expect(resolveDirectPrinterConfig(orgSettings).receipt.host).toBe('192.168.1.50');
    persistLocalDirectPrinterConfig(parseDirectPrinterConfig({ receipt: { connection: 'windows_spooler' }, label: {} }));
    const config = resolveDirectPrinterConfig(orgSettings);
    expect(config.receipt.host).toBeUndefined();
    expect(config.receipt.connection).toBe('windows_spooler');
  });

  it.each([
    ['not json', '{receipt'],
    ['one side only', JSON.stringify({ receipt: { host: '10.0.0.9' } })],
    ['not an object', '"text"'],
  ])('ignores an unreadable device record (%s)', (_name, stored) => {
    localStorage.setItem(LOCAL_DIRECT_PRINTER_CONFIG_KEY, stored);
    expect(readLocalDirectPrinterConfig()).toBeNull();
    expect(resolveDirectPrinterConfig(orgSettings).receipt.host).toBe('192.168.1.50');
  });

  it('prefers the device printer names and keeps the card printer apart from the label printer', () => {
    expect(printerRegistry.resolve('receipt', orgSettings).printerName).toBe('Old');
    persistDevicePrinterIds({ receipt: 'POS-80' });
    expect(readDevicePrinterIds()).toEqual({ receipt: 'POS-80' });
    expect(printerRegistry.resolve('receipt', orgSettings).printerName).toBe('POS-80');
    const labelled = { shop: { printers: { receipt: {}, label: { printerName: 'TSC-244' } } } };
    expect(printerRegistry.resolve('label', labelled).printerName).toBe('TSC-244');
    expect(printerRegistry.resolve('card', labelled).printerName).toBeUndefined();
    expect(printerRegistry.isLabelDirectConfigured(labelled)).toBe(true);
  });

  it('sizes each profile by its paper at the calibrated dots per inch', () => {
    const narrow = { shop: { printers: { receipt: { receiptPaperWidth: '58mm' }, label: { language: 'ZPL' } } } };
    expect(printerRegistry.resolve('receipt', orgSettings).capabilities).toEqual({
      supportsRaster: true,
      dpi: 203,
      maxWidthDots: 560,
      languages: ['escpos'],
    });
    expect(printerRegistry.resolve('receipt', narrow).capabilities.maxWidthDots).toBe(384);
    expect(printerRegistry.resolve('label', narrow).capabilities).toMatchObject({ maxWidthDots: 400, languages: ['zpl'] });
    expect(printerRegistry.resolve('card', narrow).capabilities).toMatchObject({ maxWidthDots: 684, languages: ['fgl'] });
    localStorage.setItem('dravelle.print.dpiCalibration', JSON.stringify({ receipt: 300, label: 'x' }));
    expect(printerRegistry.resolve('receipt', narrow).capabilities.dpi).toBe(300);
    expect(printerRegistry.resolve('label', narrow).capabilities.dpi).toBe(203);
  });
});

describe('print modes', () => {
  it('chooses direct or browser printing', () => {
    expect(resolvePrintMode('direct', false)).toBe('browser');
    expect(resolvePrintMode('auto', true)).toBe('direct');
    expect(resolvePrintMode('browser', true)).toBe('browser');
    expect(resolveReceiptThermalPaper('A4', '58mm', {})).toBe('58mm');
    expect(resolveReceiptThermalPaper('A4', 'A4_HALF', {})).toBe('80mm');
    expect(resolveReceiptThermalPaper('58mm', '58mm', { receiptPaperWidth: '80mm' })).toBe('80mm');
  });

  it.each([
    // mode, connection, name, host, transport, shell → configured, blocked, via browser, fallback
    ['auto', 'network', 'TSC', undefined, false, false, false, false, true, true],
    ['auto', 'network', undefined, '10.0.0.5', false, false, true, false, false, false],
    ['direct', 'windows_spooler', undefined, undefined, false, false, false, true, false, false],
    ['direct', 'windows_spooler', undefined, undefined, false, true, false, false, false, false],
    ['browser', 'bluetooth', undefined, undefined, true, true, true, false, true, false],
    ['auto', 'windows_spooler', 'TSC', undefined, false, false, true, false, false, false],
  ] as const)(
    'label %s over %s (name %s, host %s, transport %s, shell %s)',
    (mode, connection, printerName, host, transportOk, shell, configured, blocked, viaBrowser, fallback) => {
      const settings = { mode, connection, printerName, host };
      expect(isLabelPrinterConfigured(settings)).toBe(configured);
      expect(labelDirectPrintBlocked(settings, transportOk, shell)).toBe(blocked);
      expect(shouldPrintLabelsViaBrowser(settings, transportOk, shell)).toBe(viaBrowser);
      expect(labelPrintAllowsBrowserFallback(settings, shell)).toBe(fallback);
    },
  );
});

describe('checkPrinterIp', () => {
  it.each([
    ['192.168.1.100', '192.168.1.100', '192.168.1.100'],
    [' 10.0.0.5 ', '10.0.0.5', '10.0.0.5'],
    ['fe80::1', 'fe80::1', '[fe80::1]'],
    ['[2001:DB8:0:0::7]', '2001:db8::7', '[2001:db8::7]'],
  ])('accepts %s', (text, ip, commandHost) => {
    expect(checkPrinterIp(text)).toEqual({ ok: true, ip, commandHost });
  });

  it.each(['printer.local', '192.168.1', '256.1.1.1', '192.168.01.1', '1.2.3.4:9100', '', 'fe80::1%eth0', '::g'])(
    'refuses %j with the one sentence',
    (text) => {
      expect(checkPrinterIp(text)).toEqual({ ok: false, message: PRINTER_IP_MESSAGE });
    },
  );
});
