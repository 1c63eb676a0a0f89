import { describe, expect, it } from 'vitest';
import { resolveNativeRouteId, resolveNativeRouteToken } from './resolveNativeRouteId';
import { shellEnvironmentFor } from './shellEnvironment';

const INVOICE_ID = '123e4567-e89b-12d3-a456-426614174000';
const VENDOR_ID = 'f47ac10b-58cc-4372-a567-0e02b2c3d479';
const at = (address: string) => shellEnvironmentFor(address);
const shellPage = at('kalvendrix://app.localhost/shop/b/_/invoices/_/');

describe('the identifier of a route opened through its built-in page', () => {
  it.each([
    // segment, nativeId, position, address, identifier
    [INVOICE_ID, 'ignored', 0, shellPage, INVOICE_ID],
    ['Ej5FZ-ibEtOkVkJmFBdAAA', null, 0, shellPage, INVOICE_ID],
    ['_', 'Ej5FZ-ibEtOkVkJmFBdAAA', 0, shellPage, INVOICE_ID],
    ['_', '  ', 0, at(`kalvendrix://app.localhost/shop/b/main/invoices/${INVOICE_ID}/`), INVOICE_ID],
    ['_', null, 0, at('kalvendrix://app.localhost/shop/b/_/invoices/_/?nativeId=Ej5FZ-ibEtOkVkJmFBdAAA'), INVOICE_ID],
    ['_', null, 1, at(`kalvendrix://app.localhost/projects/${INVOICE_ID}/vendors/${VENDOR_ID}/`), VENDOR_ID],
    [
      '_',
      null,
      1,
      at('kalvendrix://app.localhost/projects/_/vendors/_/?nativeId=Ej5FZ-ibEtOkVkJmFBdAAA&nativeId2=9HrBC1jMQ3KlZw4CssPUeQ'),
      VENDOR_ID,
    ],
    ['_', null, 0, shellPage, '_'],
    [undefined, null, 0, shellPage, ''],
    ['_', 'not-a-short-form', 0, shellPage, 'not-a-short-form'],
  ])('%s / %s (#%#)', (segment, nativeId, position, env, expected) => {
    expect(resolveNativeRouteId(segment, nativeId, position, env)).toBe(expected);
  });
});

describe('the token of an invitation route opened through its built-in page', () => {
  it.each([
    ['tok-1', null, shellPage, 'tok-1'],
    ['_', ' tok-2 ', shellPage, 'tok-2'],
    // A token of 22 characters is not mistaken for a short identifier.
    ['_', 'Ej5FZ-ibEtOkVkJmFBdAAA', shellPage, 'Ej5FZ-ibEtOkVkJmFBdAAA'],
    ['_', null, at('kalvendrix://app.localhost/invite/tok-3/'), 'tok-3'],
    ['_', null, at('kalvendrix://app.localhost/invite/_/?nativeToken=tok-4'), 'tok-4'],
    ['_', null, shellPage, '_'],
  ])('%s / %s (#%#)', (segment, token, env, expected) => {
    expect(resolveNativeRouteToken(segment, token, env)).toBe(expected);
  });
});
