import { describe, expect, it } from 'vitest';
import {
  canMarkResolved,
  einvoiceLine,
  ewayRequestBody,
  ewayThresholdRupees,
  irnSuccessText,
  nextRolloutStage,
  positivePaise,
  promotionNote,
  severityTone,
} from './controlRules';

describe('e-way defaults', () => {
  it.each([
    ['', 50_000],
    ['0', 50_000],
    ['abc', 50_000],
    ['-5', 50_000],
    ['75000', 75_000],
    ['1,00,000', 100_000],
  ])('threshold %j → %d', (text, rupees) => {
    expect(ewayThresholdRupees(text)).toBe(rupees);
  });

  it.each([
    ['50', '', { distanceKm: 50, vehicleNo: null }],
    ['0', ' rj14ab1234 ', { distanceKm: 50, vehicleNo: 'RJ14AB1234' }],
    ['', 'mh01', { distanceKm: 50, vehicleNo: 'MH01' }],
    ['120', '', { distanceKm: 120, vehicleNo: null }],
  ])('distance %j, vehicle %j', (distance, vehicle, body) => {
    expect(ewayRequestBody('sale-1', distance, vehicle)).toEqual({ saleId: 'sale-1', ...body });
  });
});

describe('e-invoice lines', () => {
  const irn = 'a'.repeat(16) + 'b'.repeat(48);
  it.each([
    [{ id: '1', shopSale: { billNumber: 'SS/1' }, status: 'GENERATED', irn }, `SS/1 · GENERATED · ${'a'.repeat(16)}…`],
    [{ id: '2', shopSale: null, status: 'PENDING', irn: null, errorMessage: 'GSP down' }, 'Sale · PENDING · GSP down'],
    [{ id: '3', shopSale: { billNumber: 'SS/3' }, status: 'CANCELLED', irn, errorMessage: 'Cancelled' }, `SS/3 · CANCELLED · ${'a'.repeat(16)}…`],
  ])('%j', (row, text) => {
    expect(einvoiceLine(row)).toBe(text);
  });

  it('names the IRN by its first 16 characters, else says it was saved', () => {
    expect(irnSuccessText({ irn })).toBe(`IRN ${'a'.repeat(16)}…`);
    expect(irnSuccessText({})).toBe('E-invoice saved');
  });
});

describe('amounts typed in rupees', () => {
  it.each([
    ['15000', '1500000'],
    ['2,500.50', '250050'],
    ['0.01', '1'],
    ['0', null],
    ['0.001', null],
    ['-3', null],
    ['', null],
    ['abc', null],
  ])('%j → %j', (text, paise) => {
    expect(positivePaise(text)).toBe(paise);
  });
});

describe('rollout', () => {
  it.each([
    [undefined, 'CANARY'],
    ['SHADOW', 'CANARY'],
    ['CANARY', 'PRODUCTION'],
    ['PRODUCTION', null],
  ])('after %j comes %j', (stage, next) => {
    expect(nextRolloutStage(stage)?.stage ?? null).toBe(next);
  });

  it.each([
    ['FAIL', 'CANARY', 'Resolve blockers before promoting. Re-run certification after fixes.'],
    ['WARN', 'PRODUCTION', 'PRODUCTION requires PASS (no warnings). Clear warnings first.'],
    ['WARN', 'CANARY', null],
    ['PASS', 'PRODUCTION', null],
  ])('last run %s before %s', (status, next, note) => {
    expect(promotionNote(status, next)).toBe(note);
  });
});

describe('audit', () => {
  it.each([
    ['CRITICAL', 'danger'],
    ['HIGH', 'danger'],
    ['MEDIUM', 'warning'],
    ['LOW', 'plain'],
  ])('%s shows as %s', (severity, tone) => {
    expect(severityTone(severity)).toBe(tone);
  });

  it('takes a resolution note of 3 characters, not 2', () => {
    expect(canMarkResolved('ok')).toBe(false);
    expect(canMarkResolved(' ok ')).toBe(false);
    expect(canMarkResolved('fix')).toBe(true);
  });
});
