import { describe, expect, it } from 'vitest';
import { formatByteSize } from './formatByteSize';
import { formatTdsSection } from './formatTdsSection';
import { makerCheckerThresholdPaise } from './makerCheckerThreshold';
import { booksSetupChecklist } from './setupChecklist';

describe('formatByteSize', () => {
  it.each([
    [0, '0 B'],
    [512, '512 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1_048_575, '1024.0 KB'],
    [2_097_152, '2.0 MB'],
    [Number.NaN, '0 B'],
  ])('%d → %s', (bytes, text) => {
    expect(formatByteSize(bytes)).toBe(text);
  });
});

describe('formatTdsSection', () => {
  it.each([
    [{ sectionCode: '194J', kind: 'TDS', rateBps: 1000 }, '194J · TDS · 10.00%'],
    [{ sectionCode: '194C', kind: 'TDS', rateBps: 100 }, '194C · TDS · 1.00%'],
    [{ sectionCode: '206C(1H)', kind: 'TCS', rateBps: 10 }, '206C(1H) · TCS · 0.10%'],
    [{ sectionCode: '194Q', kind: 'TDS', rateBps: 5 }, '194Q · TDS · 0.05%'],
  ])('%j', (section, text) => {
    expect(formatTdsSection(section)).toBe(text);
  });
});

describe('makerCheckerThresholdPaise', () => {
  it.each([
    ['2500.50', '250050'],
    ['2,500.50', '250050'],
    ['12.5', '1250'],
    [12.5, '1250'],
    ['0', '0'],
    ['0.005', '1'],
    ['', '0'],
    ['-5', '0'],
    ['abc', '0'],
  ])('%j → %s', (rupees, paise) => {
    expect(makerCheckerThresholdPaise(rupees)).toBe(paise);
  });
});

describe('booksSetupChecklist', () => {
  it.each([
    [{}, 0, []],
    [{ gstinConfigured: true }, 1, ['gst']],
    [{ gstinConfigured: true, certification: { status: 'WARN' } }, 2, ['gst', 'cert']],
    [{ gstinConfigured: true, certification: { status: 'FAIL', rolloutStage: 'SHADOW' } }, 1, ['gst']],
    [{ gstinConfigured: true, certification: { status: 'PASS', rolloutStage: 'PRODUCTION' } }, 3, ['gst', 'cert', 'live']],
  ])('%j', (status, done, ids) => {
    const list = booksSetupChecklist(status);
    expect(list.text).toBe(`${done} of 6 steps done — finish before going live`);
    expect(list.steps.filter((s) => s.done).map((s) => s.id)).toEqual(ids);
    expect(list.steps.map((s) => s.label)).toEqual([
      'GST number & business name',
      'Opening cash & bank',
      'Connect bank (CSV upload)',
      'First month books check',
      'CA review link (optional)',
      'Go live',
    ]);
  });

  it('says "2 of 6 steps done" for a shop with its GSTIN and a passed check', () => {
    expect(booksSetupChecklist({ gstinConfigured: true, certification: { status: 'PASS', rolloutStage: 'CANARY' } }).text).toBe(
      '2 of 6 steps done — finish before going live',
    );
  });
});
