import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ExtractionPoller, type PollAnswer } from './extractionPoller';
import { chosenFileText, confidenceText, fieldValue, reviewFields, TEXTS, type Extraction } from './workOrderFields';

const pending: Extraction = { status: 'PENDING', extractedFields: [], errorMessage: null };
const completed: Extraction = {
  status: 'COMPLETED',
  extractedFields: [{ field: 'clientName', value: 'MC Gurugram', confidence: 0.876 }, { field: 'tenderAmount', value: '1875000.00', confidence: 0.94 }],
  errorMessage: null,
};

function poller(answers: PollAnswer[]) {
  const events = { onExtraction: vi.fn(), onManual: vi.fn(), onError: vi.fn() };
  const check = vi.fn(async () => answers.shift() ?? { kind: 'ok' as const, extraction: pending });
  return { p: new ExtractionPoller(check, events), events, check };
}

describe('extraction polling', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('warns at 120 s of waiting, not at 118 s, and keeps checking', async () => {
    const { p, events, check } = poller([]);
    p.start();
    await vi.advanceTimersByTimeAsync(118_000);
    expect(events.onManual).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(2_000);
    expect(events.onManual).toHaveBeenCalledWith(TEXTS.slow);
    const checks = check.mock.calls.length;
    await vi.advanceTimersByTimeAsync(4_000);
    expect(check.mock.calls.length).toBe(checks + 2);
    p.stop();
  });

  it('stops at a settled extraction and hands its values over', async () => {
    const { p, events } = poller([{ kind: 'ok', extraction: pending }, { kind: 'ok', extraction: completed }]);
    p.start();
    await vi.advanceTimersByTimeAsync(4_000);
    expect(events.onExtraction).toHaveBeenLastCalledWith(completed);
    expect(p.running).toBe(false);
  });

  it.each([
    [{ kind: 'refused', error: 'Server error' } as PollAnswer, TEXTS.refused, 'Server error'],
    [{ kind: 'refused', error: '' } as PollAnswer, TEXTS.refused, 'Failed to load extraction status'],
    [{ kind: 'network' } as PollAnswer, TEXTS.lost, null],
  ])('stops at a failed check: %o', async (answer, warning, error) => {
    const { p, events, check } = poller([answer]);
    p.start();
    await vi.advanceTimersByTimeAsync(2_000);
    expect(events.onManual).toHaveBeenCalledWith(warning);
    if (error) expect(events.onError).toHaveBeenCalledWith(error);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(check).toHaveBeenCalledTimes(1);
  });
});

describe('review form', () => {
  it('keeps a typed value over a late extracted one', () => {
    expect(fieldValue('clientName', completed.extractedFields, { clientName: 'ACME' })).toBe('ACME');
    expect(fieldValue('clientName', completed.extractedFields, {})).toBe('MC Gurugram');
    expect(fieldValue('headOfAccount', completed.extractedFields, {})).toBe('');
  });

  it('shows returned fields first, unknown ones never and one tender row only', () => {
    const fields = reviewFields([...completed.extractedFields, { field: 'gstin', value: 'x', confidence: 1 }]);
    expect(fields.slice(0, 2)).toEqual(['clientName', 'tenderAmount']);
    expect(fields).not.toContain('contractAmount');
    expect(fields).toHaveLength(11);
    expect(reviewFields([]).filter((f) => f === 'contractAmount' || f === 'tenderAmount')).toEqual(['tenderAmount']);
  });

  it.each([
    ['clientName', '88% confidence'],
    ['headOfAccount', null],
  ])('confidence of %s', (field, text) => {
    expect(confidenceText(field, completed.extractedFields)).toBe(text);
  });

  it.each([
    ['WO.pdf', 51_712, false, 'WO.pdf · 51 KB'],
    ['IMG_0042.HEIC', 2_048_000, true, 'IMG_0042.HEIC · 2000 KB · Camera photo · HEIC (converted on upload)'],
  ])('the chosen file %s', (name, size, camera, text) => {
    expect(chosenFileText(name, size, camera)).toBe(text);
  });
});
