import { describe, expect, it } from 'vitest';
import { classifyPushError, nextOutboxFailure } from './classifyPushError';
import { formatByteSize } from './formatByteSize';
import {
  CLOUD_UNREACHABLE_OFFLINE_MESSAGE,
  CLOUD_UNREACHABLE_ONLINE_MESSAGE,
  DB_BUSY_SYNC_MESSAGE,
  isCloudFileError,
  isDatabaseBusySyncError,
  isNetworkFetchError,
  isStockConflictError,
  NOT_ENOUGH_STOCK_HINT,
  sanitizeShopSyncError,
  SERVER_INTERNALS_MESSAGE,
  STOCK_CONFLICT_MESSAGE,
  stockRepairHint,
} from './syncErrorTexts';

describe('classifyPushError', () => {
  it.each([
    ['a busy database', 'X', 'SQLITE_BUSY', 'sale.create', { retryable: true, terminal: false, repairHint: DB_BUSY_SYNC_MESSAGE }],
    ['any other failure', 'BUSINESS_RULE', 'Customer not found', 'sale.create', { retryable: true, terminal: false, repairHint: null }],
    ['not enough stock', 'STOCK_CONFLICT', 'Not Enough Stock for tea', 'stock.adjust', { retryable: true, terminal: false, repairHint: NOT_ENOUGH_STOCK_HINT }],
    ['moved stock on a stock count', 'STOCK_CONFLICT', 'x', 'stock.adjust', { retryable: false, terminal: true, repairHint: STOCK_CONFLICT_MESSAGE }],
    ['moved stock on a sale', '', 'stock_conflict on row 3', 'sale.create', { retryable: true, terminal: false, repairHint: STOCK_CONFLICT_MESSAGE }],
  ])('%s', (_name, code, message, kind, expected) => {
    expect(classifyPushError(code, message, kind)).toEqual(expected);
  });
});

describe('nextOutboxFailure', () => {
  it.each([
    ['terminal', 0, { terminal: true }, { status: 'DEAD', attempts: 8 }],
    ['the cloud code for moved stock, any kind', 2, { code: 'STOCK_CONFLICT', message: 'moved', kind: 'sale.create' }, { status: 'DEAD', attempts: 8 }],
    ['not enough stock counts', 2, { code: 'STOCK_CONFLICT', message: 'NOT ENOUGH STOCK' }, { status: 'ERROR', attempts: 3 }],
    ['an ordinary failure', 0, { code: 'X' }, { status: 'ERROR', attempts: 1 }],
    ['the eighth failure', 7, {}, { status: 'DEAD', attempts: 8 }],
    ['a count that is no number', 'three', {}, { status: 'ERROR', attempts: 1 }],
    ['NaN', Number.NaN, {}, { status: 'ERROR', attempts: 1 }],
  ])('%s', (_name, attempts, failure, expected) => {
    expect(nextOutboxFailure(attempts, failure)).toEqual(expected);
  });
});

describe('failure recognisers', () => {
  it.each([
    [{ code: ' STOCK_CONFLICT ' }, true],
    [{ message: 'Stock was updated on another device' }, true],
    [{ message: 'Not enough stock for "Rice"' }, true],
    [{ code: 'CONFLICT', message: 'This already exists' }, false],
  ])('stock conflict %j → %s', (failure, expected) => {
    expect(isStockConflictError(failure)).toBe(expected);
  });

  it.each([
    [{ message: 'Error: database is locked' }, true],
    [{ message: 'Timed out fetching a new connection (P1008)' }, true],
    [{ message: 'Raw query failed. Code: `5`' }, true],
    [{ code: 'SQLITE_BUSY', message: '' }, true],
    [{ code: 'SQLITE_BUSY', message: 'Customer not found' }, false],
  ])('busy database %j → %s', (failure, expected) => {
    expect(isDatabaseBusySyncError(failure)).toBe(expected);
  });

  it.each([
    [{ code: 'STORAGE_FULL' }, true],
    [{ message: 'Cloud backup failed' }, true],
    [{ message: 'Photo backup paused' }, true],
    [{ message: 'Quota exceeded for photo uploads' }, true],
    [{ message: 'Quota exceeded' }, false],
  ])('cloud file storage %j → %s', (failure, expected) => {
    expect(isCloudFileError(failure)).toBe(expected);
  });

  it.each([
    [' Failed to fetch ', true],
    ['NetworkError when attempting to fetch resource.', true],
    ['Load failed', true],
    ['Network request failed', true],
    ['Failed to fetch items', false],
  ])('network failure %j → %s', (text, expected) => {
    expect(isNetworkFetchError(text)).toBe(expected);
  });
});

describe('sanitizeShopSyncError', () => {
  const online = () => true;
  it.each([
    ['file storage is never a sync failure', { code: 'STORAGE_FULL', message: 'database is locked' }, null],
    ['a busy database', { message: 'SQLITE_BUSY_SNAPSHOT' }, DB_BUSY_SYNC_MESSAGE],
    ['no message', { code: 'INTERNAL_ERROR', message: '' }, null],
    ['database-layer internals', { message: 'tx.$executeRawUnsafe failed' }, SERVER_INTERNALS_MESSAGE],
    ['a lost network with the browser online', { message: 'Failed to fetch' }, CLOUD_UNREACHABLE_ONLINE_MESSAGE],
    ['anything else', { message: 'Customer not found.' }, 'Customer not found.'],
  ])('%s', (_name, failure, expected) => {
    expect(sanitizeShopSyncError(failure, online)).toBe(expected);
  });

  it('blames the connection when the browser itself is offline; the online text keeps its non-breaking hyphen', () => {
    expect(sanitizeShopSyncError({ message: 'Load failed' }, () => false)).toBe(CLOUD_UNREACHABLE_OFFLINE_MESSAGE);
    expect(CLOUD_UNREACHABLE_ONLINE_MESSAGE).toContain('Wi\u2011Fi');
  });

  it('gives a repair hint only for stock conflicts', () => {
    expect(stockRepairHint({ code: 'X', message: 'nope' })).toBeNull();
    expect(stockRepairHint({ message: 'not enough stock' })).toBe(NOT_ENOUGH_STOCK_HINT);
    expect(stockRepairHint({ code: 'STOCK_CONFLICT' })).toBe(STOCK_CONFLICT_MESSAGE);
  });
});

describe('formatByteSize', () => {
  it.each([
    [0, '0 B'],
    [-5, '0 B'],
    [Number.NaN, '0 B'],
    ['12', '0 B'],
    [512, '512 B'],
    [1536, '1.5 KB'],
    [10 * 1024, '10 KB'],
    [12_582_912, '12 MB'],
    [5 * 1024 ** 4, '5120 GB'],
  ])('%s bytes → %s', (bytes, text) => {
    expect(formatByteSize(bytes)).toBe(text);
  });
});
