import { describe, expect, it } from 'vitest';
import { bundledShellFilePath, bundledShellLinkHref, bundledShellPath, bundledShellPathAndQuery } from './bundledPath';

const INVOICE_ID = '123e4567-e89b-12d3-a456-426614174000';
const VENDOR_ID = 'f47ac10b-58cc-4372-a567-0e02b2c3d479';

describe('built-in page of a route', () => {
  it.each([
    ['/shop/b/main/invoices/' + INVOICE_ID, '/shop/b/_/invoices/_'],
    ['/shop/b/all/counter', '/shop/b/_/counter'],
    ['/shop/b/' + INVOICE_ID + '/invoices', '/shop/b/_/invoices'],
    ['/shop/b/_/invoices/new', '/shop/b/_/invoices/new'],
    ['/shop/b/', '/shop/b/'],
    ['/shop/invoices/new', '/shop/invoices/new'],
    ['/projects/' + INVOICE_ID + '/vendors/' + VENDOR_ID, '/projects/_/vendors/_'],
    ['/invite/Zm9vYmFyLXRva2VuLTQzLWNoYXJhY3RlcnMtbG9uZy1h', '/invite/_'],
    ['/project-invite/abc/', '/project-invite/_/'],
    ['/invite', '/invite'],
    ['/reinvite/abc', '/reinvite/abc'],
    ['dashboard', '/dashboard'],
    ['/', '/'],
  ])('%s is served as %s', (route, builtIn) => {
    expect(bundledShellPath(route)).toBe(builtIn);
  });

  it('carries the invoice identifier in its short form', () => {
    expect(bundledShellPathAndQuery('/shop/b/main/invoices/' + INVOICE_ID)).toEqual({
      pathname: '/shop/b/_/invoices/_',
      search: '?nativeId=Ej5FZ-ibEtOkVkJmFBdAAA',
    });
    expect(bundledShellFilePath('/shop/b/main/invoices/' + INVOICE_ID)).toBe(
      'shop/b/_/invoices/_/index.html?nativeId=Ej5FZ-ibEtOkVkJmFBdAAA',
    );
  });

  it('puts the first of two identifiers in nativeId and the second beside it', () => {
    const { pathname, search } = bundledShellPathAndQuery(`/projects/${INVOICE_ID}/vendors/${VENDOR_ID}`, 'tab=ledger');
    expect(pathname).toBe('/projects/_/vendors/_');
    const params = new URLSearchParams(search);
    expect(params.get('nativeId')).toBe('Ej5FZ-ibEtOkVkJmFBdAAA');
    expect(params.get('nativeId2')).toBe('9HrBC1jMQ3KlZw4CssPUeQ');
    expect(params.get('tab')).toBe('ledger');
  });

  it('carries an invitation token as it is', () => {
    expect(bundledShellFilePath('/invite/tok-EN_1', 'email=a%40b.in')).toBe('invite/_/index.html?email=a%40b.in&nativeToken=tok-EN_1');
    expect(bundledShellPathAndQuery('/invite/tok', 'nativeToken=kept')).toEqual({ pathname: '/invite/_', search: '?nativeToken=kept' });
  });

  it('keeps a nativeId the query already has', () => {
    expect(bundledShellPathAndQuery('/shop/b/main/invoices/' + INVOICE_ID, '?nativeId=kept&x=1')).toEqual({
      pathname: '/shop/b/_/invoices/_',
      search: '?nativeId=kept&x=1',
    });
  });

  it('hands back a route that is its own built-in page unchanged, query and all', () => {
    expect(bundledShellPathAndQuery('/shop/b/_/invoices/new', '?mode=counter&q=a%20b')).toEqual({
      pathname: '/shop/b/_/invoices/new',
      search: '?mode=counter&q=a%20b',
    });
    expect(bundledShellPathAndQuery('/dashboard', new URLSearchParams({ setup: '1' }))).toEqual({
      pathname: '/dashboard',
      search: '?setup=1',
    });
  });

  it('adds no nativeId when only the branch key changed', () => {
    expect(bundledShellPathAndQuery('/shop/b/main/counter', '')).toEqual({ pathname: '/shop/b/_/counter', search: '' });
  });

  it.each([
    ['/dashboard', '', 'dashboard/index.html'],
    ['/', '', 'index.html'],
    ['', '', 'index.html'],
    ['/login/', 'reset=1', 'login/index.html?reset=1'],
  ])('opens %s as the file %s', (path, query, file) => {
    expect(bundledShellFilePath(path, query)).toBe(file);
  });

  it.each([
    ['/dashboard', '/dashboard/'],
    ['/', '/'],
    ['/settings/storage/', '/settings/storage/'],
    ['/shop/b/main/invoices/' + INVOICE_ID + '?print=1#top', '/shop/b/_/invoices/_/?print=1&nativeId=Ej5FZ-ibEtOkVkJmFBdAAA#top'],
    ['?tab=x', '/?tab=x'],
  ])('links %s as %s', (href, link) => {
    expect(bundledShellLinkHref(href)).toBe(link);
  });
});
