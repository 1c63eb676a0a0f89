import { describe, expect, it } from 'vitest';
import {
  boqDraftProblem, boqLineAmountPaise, boqLineBody, boqLineFigures, materialIssueText, revisionText, stageFeeRupees, stageFeeText,
  stageStatusLabel,
} from './siteRecords';

describe('a BOQ line amount', () => {
  it.each([
    { quantity: 12.5, rate: 18000, paise: 225000, text: '12.5 sqm × ₹180 = ₹2,250' },
    { quantity: 0.1, rate: '30000', paise: 3000, text: '0.1 sqm × ₹300 = ₹30' },
    { quantity: 0.3, rate: 10, paise: 3, text: '0.3 sqm × ₹0.1 = ₹0.03' },
    { quantity: 1.005, rate: 100, paise: 101, text: '1.005 sqm × ₹1 = ₹1.01' },
    { quantity: 1240, rate: '24500', paise: 30380000, text: '1240 sqm × ₹245 = ₹3,03,800' },
    { quantity: 0, rate: 18000, paise: 0, text: '0 sqm × ₹180 = ₹0' },
  ])('$quantity × $rate paise is $paise paise', ({ quantity, rate, paise, text }) => {
    expect(boqLineAmountPaise(quantity, rate)).toBe(paise);
    expect(boqLineFigures({ quantity, unit: 'sqm', ratePaise: rate })).toBe(text);
  });

  it('rounds half up once, on the exact product', () => {
    // 0.1 × 30000 is 3000.0000000000005 in binary; 2.675 × 100 is 267.49999999999997.
    expect(boqLineAmountPaise(2.675, 100)).toBe(268);
    expect(boqLineAmountPaise(0.5, 1)).toBe(1);
  });
});

describe('the BOQ form', () => {
  const draft = { description: ' Plaster ', quantity: '12.5', unit: ' sqm ', rate: '180' };
  it.each([
    { projectId: '', change: {}, problem: 'Select a project' },
    { projectId: 'p1', change: { description: '   ' }, problem: 'Description is required' },
    { projectId: 'p1', change: { quantity: '-1' }, problem: 'Please enter a valid quantity' },
    { projectId: 'p1', change: { rate: 'abc' }, problem: 'Please enter a valid rate' },
    { projectId: 'p1', change: {}, problem: null },
  ])('$problem', ({ projectId, change, problem }) => {
    expect(boqDraftProblem(projectId, { ...draft, ...change })).toBe(problem);
  });

  it('sends trimmed words, the quantity as a number and the rate as typed', () => {
    expect(boqLineBody('p1', draft)).toEqual({ projectId: 'p1', description: 'Plaster', unit: 'sqm', quantity: 12.5, rateRupees: '180' });
  });
});

describe('the words of the site lists', () => {
  it.each([
    { issue: { itemName: 'Cement', quantity: 10, unit: 'bags', issuedTo: 'Site A' }, text: 'Cement 10 bags → Site A' },
    { issue: { itemName: 'Cement', quantity: 10, unit: 'bags', issuedTo: null }, text: 'Cement 10 bags' },
    { issue: { itemName: 'TMT bars', quantity: 1.2, unit: 'tonne', issuedTo: '  ' }, text: 'TMT bars 1.2 tonne' },
  ])('$text', ({ issue, text }) => {
    expect(materialIssueText(issue)).toBe(text);
  });

  it('names revisions, fees and statuses', () => {
    expect(revisionText({ revisionNo: 1, title: 'Sketch v1', createdBy: { name: 'Asha' } })).toBe('R1: Sketch v1 · Asha');
    expect(revisionText({ revisionNo: 2, title: 'Sketch v2', createdBy: null })).toBe('R2: Sketch v2');
    expect(stageFeeText('2500000')).toBe('Fee ₹25,000');
    expect(stageFeeText(null)).toBeNull();
    expect(stageStatusLabel('IN_PROGRESS')).toBe('IN PROGRESS');
    expect(stageStatusLabel('APPROVED')).toBe('APPROVED');
  });

  it('sends a blank fee as no fee and refuses one it cannot read', () => {
    expect(stageFeeRupees('  ')).toBeNull();
    expect(stageFeeRupees('25000')).toBe(25000);
    expect(stageFeeRupees('25,000')).toBeUndefined();
  });
});
