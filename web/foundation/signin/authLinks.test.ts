import { describe, expect, it } from 'vitest';
import { inviteTokenOfCallback, loginHref, registerHref } from './authLinks';

describe('sign-in page addresses', () => {
  it('carries an invitation from the callback into registration, with the e-mail when given', () => {
    const token = inviteTokenOfCallback('/invite/sharma-stores-meena-invitation?email=x');
    expect(token).toBe('sharma-stores-meena-invitation');
    expect(registerHref(token, 'meena@sharmastores.example')).toBe(
      '/register?invite=sharma-stores-meena-invitation&email=meena%40sharmastores.example',
    );
    expect(registerHref(token, '')).toBe('/register?invite=sharma-stores-meena-invitation');
    expect(registerHref(inviteTokenOfCallback('/dashboard'), 'a@b.in')).toBe('/register');
  });

  it.each([
    ['a broken percent escape', '/invite/%E0%A4%A'],
    ['a lone percent sign', '/invite/50%'],
    ['an empty token', '/invite/?email=a@b.in'],
  ])('takes %s in the callback as no invitation', (_name, callback) => {
    expect(inviteTokenOfCallback(callback)).toBeNull();
    expect(registerHref(inviteTokenOfCallback(callback), 'a@b.in')).toBe('/register');
  });

  it('encodes the callback of the sign-in page', () => {
    expect(loginHref('/join?code=SHRM7K2Q&invite=')).toBe('/login?callbackUrl=%2Fjoin%3Fcode%3DSHRM7K2Q%26invite%3D');
    expect(loginHref('/invite/t1', 'a@b.in')).toBe('/login?callbackUrl=%2Finvite%2Ft1&email=a%40b.in');
    expect(loginHref(null)).toBe('/login');
  });
});
