import { describe, expect, it } from 'vitest';
import { render, screen } from '@testing-library/react';
import { lookupMessage } from './lookupMessage';
import { MessagesProvider, useTranslations } from './MessagesProvider';
import { MESSAGES_EN, type MessageCatalogue } from './messagesEn';

describe('the English catalogue', () => {
  it('holds every group with all of its keys', () => {
    const sizes = Object.fromEntries(Object.entries(MESSAGES_EN).map(([group, texts]) => [group, Object.keys(texts).length]));
    expect(sizes).toEqual({
      common: 21,
      auth: 14,
      nav: 13,
      dashboard: 14,
      projects: 23,
      expenses: 17,
      payments: 4,
      vendors: 6,
      partners: 5,
      workOrders: 9,
      onboarding: 3,
      settings: 6,
      reports: 3,
    });
  });

  it.each([
    ['common', 'appName', 'Kalvendrix'],
    ['common', 'loading', 'Loading...'],
    ['auth', 'noAccount', "Don't have an account?"],
    ['auth', 'register', 'Sign up'],
    ['expenses', 'amount', 'Amount (₹)'],
    ['expenses', 'selectPlaceholder', 'Select...'],
    ['projects', 'profitTab', 'Profit/Loss'],
    ['projects', 'empty', 'No projects yet. Create your first work order to get started.'],
    ['partners', 'owed', 'is owed'],
    ['workOrders', 'extractedData', 'AI Extracted Data'],
  ])('%s.%s reads "%s"', (group, key, text) => {
    expect(lookupMessage(MESSAGES_EN, group, key)).toBe(text);
  });

  it.each([
    ['auth', 'missing'],
    ['nowhere', 'title'],
    ['common', 'toString'],
    ['__proto__', 'constructor'],
  ])('a failing lookup of %s.%s raises an error without a message', (group, key) => {
    let raised: unknown = null;
    try {
      lookupMessage(MESSAGES_EN, group, key);
    } catch (error) {
      raised = error;
    }
    expect(raised).toBeInstanceOf(Error);
    expect((raised as Error).message).toBe('');
  });
});

function Title() {
  const t = useTranslations('auth');
  return <h1>{t('loginTitle')}</h1>;
}

describe('useTranslations', () => {
  it('reads the provider catalogue, and English without a provider', () => {
    const other = { ...MESSAGES_EN, auth: { ...MESSAGES_EN.auth, loginTitle: 'Swagat hai' } } as unknown as MessageCatalogue;
    render(
      <MessagesProvider locale="hi" messages={other}>
        <Title />
      </MessagesProvider>,
    );
    expect(screen.getByRole('heading').textContent).toBe('Swagat hai');
    render(<Title />);
    expect(screen.getAllByRole('heading')[1]!.textContent).toBe('Welcome back');
  });
});
