import type { Config } from 'tailwindcss';

const token = (name: string) => `hsl(var(--${name}) / <alpha-value>)`;

const config: Config = {
  darkMode: 'class',
  content: [
    './app/**/*.{ts,tsx}',
    './foundation/**/*.{ts,tsx}',
    './local-first/**/*.{ts,tsx}',
    './counter/**/*.{ts,tsx}',
    './printing/**/*.{ts,tsx}',
    './inventory/**/*.{ts,tsx}',
    './customers/**/*.{ts,tsx}',
    './books/**/*.{ts,tsx}',
    './staff/**/*.{ts,tsx}',
    './industry/**/*.{ts,tsx}',
    './organisation/**/*.{ts,tsx}',
  ],
  theme: {
    extend: {
      colors: {
        border: token('border'),
        input: token('input'),
        ring: token('ring'),
        background: token('background'),
        foreground: token('foreground'),
        primary: { DEFAULT: token('primary'), foreground: token('primary-foreground') },
        secondary: { DEFAULT: token('secondary'), foreground: token('secondary-foreground') },
        destructive: { DEFAULT: token('destructive'), foreground: token('destructive-foreground') },
        success: { DEFAULT: token('success'), foreground: token('success-foreground') },
        warning: { DEFAULT: token('warning'), foreground: token('warning-foreground') },
        muted: { DEFAULT: token('muted'), foreground: token('muted-foreground') },
        accent: { DEFAULT: token('accent'), foreground: token('accent-foreground') },
        popover: { DEFAULT: token('popover'), foreground: token('popover-foreground') },
        card: { DEFAULT: token('card'), foreground: token('card-foreground') },
      },
      borderRadius: {
        lg: 'var(--radius)',
        md: 'calc(var(--radius) - 2px)',
        sm: 'calc(var(--radius) - 4px)',
      },
      fontFamily: {
        // System faces only: nothing is fetched when the pages are built or shown.
        sans: ['system-ui', '-apple-system', '"Segoe UI"', 'Roboto', '"Noto Sans"', '"Noto Sans Devanagari"', 'sans-serif'],
      },
      keyframes: {
        'kx-fade-in': { from: { opacity: '0' }, to: { opacity: '1' } },
        'kx-slide-up': { from: { transform: 'translateY(100%)' }, to: { transform: 'translateY(0)' } },
      },
      animation: {
        'kx-fade-in': 'kx-fade-in 150ms ease-out',
        'kx-slide-up': 'kx-slide-up 200ms ease-out',
      },
    },
  },
  plugins: [],
};

export default config;
